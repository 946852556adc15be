// File, process and text helpers shared by the window thread and the worker threads.
// None of them touches a window or keeps state.
#pragma once
#include <windows.h>

#include <cstddef>
#include <string>
#include <string_view>

// Growable byte buffer; a zero byte is always kept behind the used bytes.
// Off-screen bitmap of a window's client size: paint into dc, then the destructor copies
// it to the screen in one go (no flicker) and releases the GDI objects.
struct Offscreen {
    HDC target, dc;
    HBITMAP bmp;
    HGDIOBJ old;
    int w, h;
    Offscreen(HDC t, int width, int height)
        : target(t),
          dc(CreateCompatibleDC(t)),
          bmp(CreateCompatibleBitmap(t, width, height)),
          old(SelectObject(dc, bmp)),
          w(width),
          h(height) {}
    ~Offscreen() {
        BitBlt(target, 0, 0, w, h, dc, 0, 0, SRCCOPY);
        SelectObject(dc, old);
        DeleteObject(bmp);
        DeleteDC(dc);
    }
    Offscreen(const Offscreen&) = delete;
    Offscreen& operator=(const Offscreen&) = delete;
};

struct ByteBuf {
    char* data = nullptr;
    size_t len = 0;
    size_t cap = 0;
};

// Reads a whole file (shared read and write). Returns a malloc'd block with a zero byte
// appended, the caller frees it; null when the file cannot be opened.
char* read_file(const wchar_t* path, size_t* nbytes);

// Appends wide text converted to the ANSI code page.
void bputw(ByteBuf* b, const wchar_t* text);
void bfree(ByteBuf* b);

// Creates or replaces a file with the bytes given. True only when every byte was written
// and the file closed cleanly.
bool write_all(const wchar_t* path, const char* data, size_t n);

// Bytes of the ANSI code page to wide text; the text ends at the first zero byte.
std::wstring ansi_to_wide(const char* bytes);
// The same for n bytes, zero bytes included.
std::wstring ansi_to_wide(std::string_view bytes);

// Whether the text survives the trip to the ANSI code page unchanged (a child started with
// it as a narrow command-line argument sees exactly this path).
bool ansi_exact(const wchar_t* text);

bool file_exists(const wchar_t* path);

// Runs a program hidden, its standard output and error to log_path (may be null), waiting at
// most limit_ms (INFINITE allowed; a child past its limit is terminated with exit code 9).
// Returns the child's exit code, or -1 when it cannot be started.
int run_proc(const wchar_t* exe, const wchar_t* args, const wchar_t* workdir, const wchar_t* log_path, DWORD limit_ms);
