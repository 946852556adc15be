// Simulation runs: the Run command, the worker that runs the solver in a new results folder
// and builds the results page, the completion on the window thread, and the headless mode
// that runs the same job without a window.
#include <windows.h>
#include <commctrl.h>

#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <string>

#include "app.h"
#include "helpers.h"
#include "results_page.h"
#include "run_text.h"
#include "text_helpers.h"

static void put(wchar_t* dst, size_t cap, const std::wstring& s) {
    _snwprintf(dst, cap - 1, L"%ls", s.c_str());
    dst[cap - 1] = 0;
}

// Creates the run's folder under results\. Two runs of one model started within the same
// millisecond (headless runs from a script) must not share a folder, so a folder that
// already exists is not taken.
static bool make_run_dir(RunJob* j) {
    wchar_t results[300];
    _snwprintf(results, 299, L"%ls\\results", gRoot);
    results[299] = 0;
    CreateDirectoryW(results, nullptr);
    std::wstring base = run_base_name(j->model_path);
    for (int attempt = 0; attempt < 100; attempt++) {
        SYSTEMTIME t;
        GetLocalTime(&t);
        std::wstring dir =
            run_dir(gRoot, base, run_stamp(t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond, t.wMilliseconds));
        if (dir.empty()) break;
        put(j->out_dir, 260, dir);
        if (CreateDirectoryW(j->out_dir, nullptr)) return true;
        if (GetLastError() != ERROR_ALREADY_EXISTS) break;
        Sleep(1);
    }
    // Read-only installation folder, a file standing where "results" should be, a path too
    // long: say so rather than blame a solver that never ran.
    _snwprintf(j->message, 599, L"Cannot create the results folder:\n%ls", j->out_dir[0] ? j->out_dir : results);
    j->message[599] = 0;
    return false;
}

void do_run(RunJob* j) {
    j->ok = 0;
    if (!make_run_dir(j)) return;

    wchar_t exe[300];
    _snwprintf(exe, 299, L"%ls\\%ls", gRoot, L"bin\\kelmo.exe");
    exe[299] = 0;
    if (!file_exists(exe)) {
        _snwprintf(j->message, 599, L"Simulator not found:\n%ls", exe);
        j->message[599] = 0;
        return;
    }

    const wchar_t* text = j->model_text ? j->model_text : L"";
    bool nec = is_nec_text(text) != 0;
    const wchar_t* model_name = nec ? L"model.nec" : L"model.ant";
    wchar_t model[300], log[300], results[300];
    _snwprintf(model, 299, L"%ls\\%ls", j->out_dir, model_name);
    _snwprintf(log, 299, L"%ls\\%ls", j->out_dir, L"log.txt");
    _snwprintf(results, 299, L"%ls\\%ls", j->out_dir, L"results.json");
    model[299] = log[299] = results[299] = 0;
    {
        // A file that cannot be written is not reported here: the solver then says so.
        ByteBuf b;
        bputw(&b, text);
        write_all(model, b.data, b.len);
        bfree(&b);
    }

    // The solver reads its command line in the ANSI code page. A folder name that does not
    // survive that (a model named in another script) is passed relative to the solver's
    // working folder, which is the run folder itself.
    bool full = ansi_exact(j->out_dir);
    const wchar_t* m_arg = full ? model : model_name;
    const wchar_t* o_arg = full ? j->out_dir : L".";
    wchar_t args[1040];
    j->is_opt = !nec && has_optvar_line(text);
    if (j->is_opt) {
        _snwprintf(args, 1039, L"-opt \"%ls\" -o \"%ls\"", m_arg, o_arg);
        _snwprintf(j->opt_path, 259, L"%ls\\%ls", j->out_dir, L"model_opt.ant");
        j->opt_path[259] = 0;
    } else {
        _snwprintf(args, 1039, L"\"%ls\" -o \"%ls\" -conv", m_arg, o_arg);
    }
    args[1039] = 0;

    int rc = run_proc(exe, args, j->out_dir, log, INFINITE);
    if (rc == 0 && file_exists(results)) j->results_json = read_file(results, nullptr);
    if (!j->results_json) {
        char* lt = read_file(log, nullptr);
        std::wstring err = lt ? ansi_to_wide(first_error_line(lt).c_str()) : std::wstring();
        free(lt);
        _snwprintf(j->message, 599, L"The simulation did not finish.\n\n%ls",
                   err.empty() ? L"See log.txt in the results folder." : err.c_str());
        j->message[599] = 0;
        return;
    }

    _snwprintf(j->html_path, 259, L"%ls\\%ls", j->out_dir, L"results.html");
    j->html_path[259] = 0;
    wchar_t tpath[300];
    _snwprintf(tpath, 299, L"%ls\\viewer\\Vantrel_Antenna_Viewer.html", gRoot);
    tpath[299] = 0;
    size_t nt = 0, ni = 0, nl = 0;
    char* tmpl = read_file(tpath, &nt);
    bool written = false;
    if (tmpl) {
        char* input = read_file(j->is_opt ? j->opt_path : model, &ni);
        char* lt = read_file(log, &nl);
        std::string page = page_paste(
            std::string_view(tmpl, nt), j->results_json, input ? std::string_view(input, ni) : std::string_view(),
            lt ? std::string_view(lt, nl) : std::string_view(), [](std::string_view b) { return ansi_to_wide(b); });
        free(input);
        free(lt);
        free(tmpl);
        written = write_all(j->html_path, page.data(), page.size());
    }
    if (written) {
        j->ok = 1;
        return;
    }
    j->html_path[0] = 0;
    wcscpy(j->message, L"Viewer template missing (viewer\\Vantrel_Antenna_Viewer.html).");
}

static DWORD WINAPI run_thread(void* p) {
    RunJob* j = (RunJob*)p;
    do_run(j);
    if (!PostMessageW(hMain, MSG_RUN_DONE, 0, (LPARAM)j)) {
        // The window is gone: nobody will take the job back.
        free(j->model_text);
        free(j->results_json);
        free(j);
    }
    return 0;
}

void start_run() {
    if (gBusy) return;
    form_to_text();
    recolor();
    if (gFile[0]) {
        save_to(gFile);
    } else {
        saveas_dialog();
        if (!gFile[0]) return;
    }
    RunJob* j = (RunJob*)calloc(1, sizeof(RunJob));
    if (!j) return;
    wcscpy(j->model_path, gFile);
    j->model_text = get_edit_text();
    bool opt = has_optvar_line(j->model_text);

    gBusy = 1;
    EnableWindow(hRun, FALSE);
    SetWindowTextW(hRun, opt ? L"Optimizing ..." : L"Simulating ...");
    ShowWindow(hProg, SW_SHOW);
    SendMessageW(hProg, PBM_SETMARQUEE, TRUE, 30);
    set_status(opt ? L"Optimizing ... (differential evolution; each step is a full simulation - "
                     L"see log.txt in the results folder)"
                   : L"Simulating ... (impedance, sweep, 3D pattern, convergence check)");
    HANDLE th = CreateThread(nullptr, 0, run_thread, j, 0, nullptr);
    if (th) {
        CloseHandle(th);
    } else {
        wcscpy(j->message, L"The simulation could not be started.");
        PostMessageW(hMain, MSG_RUN_DONE, 0, (LPARAM)j);
    }
}

// The optimised model replaces the editor text; the current file stays the one the run
// started from, so the user decides where it is saved.
static void take_optimised_model(const wchar_t* path) {
    size_t n = 0;
    char* bytes = read_file(path, &n);
    if (!bytes) return;
    std::string text = lf_to_crlf(std::string_view(bytes, n));
    free(bytes);
    std::wstring wide = ansi_to_wide(text.c_str());
    set_edit_text(wide.c_str(), is_nec_text(wide));
    text_to_form();
    recolor();
}

void on_run_done(RunJob* j) {
    gBusy = 0;
    EnableWindow(hRun, TRUE);
    SetWindowTextW(hRun, L"Run simulation");
    InvalidateRect(hRun, nullptr, FALSE);
    SendMessageW(hProg, PBM_SETMARQUEE, FALSE, 0);
    ShowWindow(hProg, SW_HIDE);
    if (j->ok) {
        wcscpy(gLastHtml, j->html_path);
        EnableWindow(hOpenRes, TRUE);
        if (j->is_opt) take_optimised_model(j->opt_path);
        load_geometry(j->results_json, true, gGeo);
        std::wstring summary;
        if (results_summary(j->results_json, summary)) SetWindowTextW(hResTxt, summary.c_str());
        view_geometry_changed();
        set_status(j->is_opt ? L"Optimization done: the optimized model is in the editor (save it "
                               L"with Save as). Results page opened."
                             : L"Done. The results page is open in your browser.");
        shell_open(j->html_path);
    } else {
        set_status(L"The simulation did not finish.");
        MessageBoxW(hMain, j->message, APP_TITLE, MB_OK | MB_ICONWARNING);
    }
    free(j->model_text);
    free(j->results_json);
    free(j);
}

// Prints the headless mode's two lines. A handle the parent passed down (file, pipe or
// console) is written directly; a program started from a console without one attaches to
// the parent's console and reopens its output (under some systems attaching fails with
// "access denied" when the console is already there, which counts as attached).
static void headless_print(const wchar_t* first, const wchar_t* second) {
    HANDLE h = GetStdHandle(STD_OUTPUT_HANDLE);
    DWORD type = (h && h != INVALID_HANDLE_VALUE) ? GetFileType(h) : FILE_TYPE_UNKNOWN;
    if (type == FILE_TYPE_DISK || type == FILE_TYPE_PIPE || type == FILE_TYPE_CHAR) {
        ByteBuf b;
        bputw(&b, first);
        bputw(&b, L"\n");
        bputw(&b, second);
        bputw(&b, L"\n");
        DWORD wr = 0;
        WriteFile(h, b.data, (DWORD)b.len, &wr, nullptr);
        bfree(&b);
        return;
    }
    if (AttachConsole(ATTACH_PARENT_PROCESS) || GetLastError() == ERROR_ACCESS_DENIED) {
        if (_wfreopen(L"CONOUT$", L"w", stdout)) {
            fwprintf(stdout, L"%ls\n%ls\n", first, second);
            fflush(stdout);
        }
    }
}

int headless_run(const wchar_t* model_arg) {
    RunJob* j = (RunJob*)calloc(1, sizeof(RunJob));
    if (!j) return 1;
    DWORD n = GetFullPathNameW(model_arg, 260, j->model_path, nullptr);
    char* bytes = (n == 0 || n >= 260) ? nullptr : read_file(j->model_path, nullptr);
    if (!bytes) {
        free(j);
        return 2;
    }
    std::wstring text = ansi_to_wide(bytes);
    free(bytes);
    j->model_text = _wcsdup(text.c_str());
    do_run(j);
    headless_print(j->ok ? L"OK" : j->message, j->html_path);
    int rc = j->ok ? 0 : 1;
    free(j->model_text);
    free(j->results_json);
    free(j);
    return rc;
}
