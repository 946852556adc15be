// Simulation runs, the headless mode and the geometry preview. Running the solver and the
// preview arrive with their own work; until then the commands say so instead of pretending.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cwchar>

#include "app.h"
#include "helpers.h"

static const wchar_t* const NO_RUNS = L"Simulation runs are not available in this build.";

void start_run() { set_status(NO_RUNS); }

void request_preview() {}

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
  wchar_t path[260];
  DWORD n = GetFullPathNameW(model_arg, 260, path, nullptr);
  if (n == 0 || n >= 260) return 2;
  size_t len = 0;
  char* bytes = read_file(path, &len);
  if (!bytes) return 2;
  free(bytes);
  headless_print(NO_RUNS, L"");
  return 1;
}
