#include "helpers.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>

char* read_file(const wchar_t* path, size_t* nbytes) {
    if (nbytes) *nbytes = 0;
    HANDLE h = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return nullptr;
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(h, &size) || size.QuadPart < 0) size.QuadPart = 0;
    size_t n = (size_t)size.QuadPart;
    char* buf = (char*)malloc(n + 1);
    if (!buf) {
        CloseHandle(h);
        return nullptr;
    }
    size_t got = 0;
    while (got < n) {
        // ReadFile takes a 32-bit count; large files are read in pieces.
        DWORD want = (DWORD)((n - got) > 0x40000000u ? 0x40000000u : (n - got));
        DWORD rd = 0;
        if (!ReadFile(h, buf + got, want, &rd, nullptr) || rd == 0) break;
        got += rd;
    }
    CloseHandle(h);
    buf[got] = 0;
    if (nbytes) *nbytes = got;
    return buf;
}

void bputw(ByteBuf* b, const wchar_t* text) {
    int wl = (int)wcslen(text);
    if (wl == 0) {
        if (!b->data) {
            b->data = (char*)malloc(1);
            if (b->data) {
                b->data[0] = 0;
                b->cap = 1;
            }
        }
        return;
    }
    int n = WideCharToMultiByte(CP_ACP, 0, text, wl, nullptr, 0, nullptr, nullptr);
    if (n <= 0) return;
    if (b->len + (size_t)n + 1 > b->cap) {
        size_t cap = 2 * (b->len + (size_t)n + 1);
        char* p = (char*)realloc(b->data, cap);
        if (!p) return;  // the text stays as it was; the caller sees the shorter length
        b->data = p;
        b->cap = cap;
    }
    WideCharToMultiByte(CP_ACP, 0, text, wl, b->data + b->len, n, nullptr, nullptr);
    b->len += (size_t)n;
    b->data[b->len] = 0;
}

void bfree(ByteBuf* b) {
    free(b->data);
    b->data = nullptr;
    b->len = b->cap = 0;
}

bool write_all(const wchar_t* path, const char* data, size_t n) {
    HANDLE h = CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    bool ok = true;
    size_t done = 0;
    while (done < n) {
        // WriteFile takes a 32-bit count; large files are written in pieces.
        DWORD want = (DWORD)((n - done) > 0x40000000u ? 0x40000000u : (n - done));
        DWORD wr = 0;
        if (!WriteFile(h, data + done, want, &wr, nullptr) || wr != want) {
            ok = false;
            break;
        }
        done += wr;
    }
    if (!CloseHandle(h)) ok = false;
    return ok;
}

std::wstring ansi_to_wide(const char* bytes) {
    int n = MultiByteToWideChar(CP_ACP, 0, bytes, -1, nullptr, 0);
    if (n <= 1) return std::wstring();
    std::wstring w((size_t)n, L'\0');
    MultiByteToWideChar(CP_ACP, 0, bytes, -1, w.data(), n);
    w.resize((size_t)n - 1);
    return w;
}

std::wstring ansi_to_wide(std::string_view bytes) {
    if (bytes.empty() || bytes.size() > 0x7FFFFFFF) return std::wstring();
    int nb = (int)bytes.size();
    int n = MultiByteToWideChar(CP_ACP, 0, bytes.data(), nb, nullptr, 0);
    if (n <= 0) return std::wstring();
    std::wstring w((size_t)n, L'\0');
    MultiByteToWideChar(CP_ACP, 0, bytes.data(), nb, w.data(), n);
    return w;
}

bool ansi_exact(const wchar_t* text) {
    BOOL lossy = FALSE;
    int n = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, text, -1, nullptr, 0, nullptr, &lossy);
    return n > 0 && !lossy;
}

bool file_exists(const wchar_t* path) {
    DWORD a = GetFileAttributesW(path);
    return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

int run_proc(const wchar_t* exe, const wchar_t* args, const wchar_t* workdir, const wchar_t* log_path, DWORD limit_ms) {
    HANDLE log = INVALID_HANDLE_VALUE;
    STARTUPINFOW si{};
    si.cb = sizeof si;
    if (log_path && *log_path) {
        SECURITY_ATTRIBUTES sa{sizeof sa, nullptr, TRUE};
        log = CreateFileW(log_path, GENERIC_WRITE, FILE_SHARE_READ, &sa, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (log != INVALID_HANDLE_VALUE) {
            si.dwFlags = STARTF_USESTDHANDLES;
            si.hStdInput = nullptr;
            si.hStdOutput = log;
            si.hStdError = log;
        }
    }
    wchar_t cmd[1041];
    _snwprintf(cmd, 1040, L"\"%ls\" %ls", exe, args ? args : L"");
    cmd[1040] = 0;
    PROCESS_INFORMATION pi{};
    if (!CreateProcessW(exe, cmd, nullptr, nullptr, TRUE, CREATE_NO_WINDOW, nullptr, workdir, &si, &pi)) {
        if (log != INVALID_HANDLE_VALUE) CloseHandle(log);
        return -1;
    }
    if (WaitForSingleObject(pi.hProcess, limit_ms) == WAIT_TIMEOUT) {
        TerminateProcess(pi.hProcess, 9);
        WaitForSingleObject(pi.hProcess, 5000);
    }
    DWORD code = (DWORD)-1;
    GetExitCodeProcess(pi.hProcess, &code);
    CloseHandle(pi.hProcess);
    CloseHandle(pi.hThread);
    if (log != INVALID_HANDLE_VALUE) CloseHandle(log);
    return (int)code;
}
