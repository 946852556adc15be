// The model editor: a rich edit control (plain edit when Msftedit.dll is missing), reading
// its text, the deferred syntax colouring, the insert buttons and the command help.
#include <windows.h>
#include <richedit.h>

#include <cstdlib>
#include <cwchar>

#include "app.h"
#include "colorize.h"

BYTE gColoring;

void create_editor(HWND parent) {
  DWORD style = WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_HSCROLL | WS_TABSTOP | ES_WANTRETURN |
                ES_AUTOHSCROLL | ES_AUTOVSCROLL | ES_MULTILINE;
  hEdit = CreateWindowExW(0, MSFTEDIT_CLASS, L"", style | ES_NOHIDESEL, 0, 0, 10, 10, parent,
                          (HMENU)(INT_PTR)ID_EDIT, hInst, nullptr);
  if (!hEdit)
    hEdit = CreateWindowExW(WS_EX_CLIENTEDGE, L"EDIT", L"", style, 0, 0, 10, 10, parent,
                            (HMENU)(INT_PTR)ID_EDIT, hInst, nullptr);
  SendMessageW(hEdit, WM_SETFONT, (WPARAM)fMono, FALSE);
  SendMessageW(hEdit, EM_EXLIMITTEXT, 0, 0x7FFFFFFE);
  SendMessageW(hEdit, EM_SETEVENTMASK, 0, ENM_CHANGE);
  SendMessageW(hEdit, EM_SETTARGETDEVICE, 0, 1);  // no word wrap
  SendMessageW(hEdit, EM_SETMARGINS, EC_LEFTMARGIN, MAKELONG(6, 0));
}

wchar_t* get_edit_text() {
  GETTEXTLENGTHEX gl{GTL_USECRLF | GTL_NUMCHARS, 1200};
  LRESULT n = SendMessageW(hEdit, EM_GETTEXTLENGTHEX, (WPARAM)&gl, 0);
  if (n <= 0) {
    wchar_t* empty = (wchar_t*)calloc(1, sizeof(wchar_t));
    return empty;
  }
  wchar_t* buf = (wchar_t*)malloc((size_t)(n + 2) * sizeof(wchar_t));
  if (!buf) return (wchar_t*)calloc(1, sizeof(wchar_t));
  GETTEXTEX gt{};
  gt.cb = (DWORD)((n + 2) * sizeof(wchar_t));
  gt.flags = GT_USECRLF;
  gt.codepage = 1200;
  LRESULT got = SendMessageW(hEdit, EM_GETTEXTEX, (WPARAM)&gt, (LPARAM)buf);
  if (got < 0) got = 0;
  if (got > n + 1) got = n + 1;
  buf[got] = 0;
  return buf;
}

// The program's own replacement of the whole text; change notifications are ignored meanwhile.
void set_edit_text(const wchar_t* text) {
  gColoring = 1;
  SetWindowTextW(hEdit, text);
  gColoring = 0;
}

static void apply_format(LONG from, LONG to, unsigned rgb, bool bold) {
  CHARRANGE cr{from, to};
  SendMessageW(hEdit, EM_EXSETSEL, 0, (LPARAM)&cr);
  CHARFORMAT2W cf{};
  cf.cbSize = sizeof cf;
  cf.dwMask = CFM_COLOR | CFM_BOLD;
  cf.dwEffects = bold ? CFE_BOLD : 0;
  cf.crTextColor = colorref(rgb);
  SendMessageW(hEdit, EM_SETCHARFORMAT, SCF_SELECTION, (LPARAM)&cf);
}

void recolor() {
  if (!hEdit) return;
  gColoring = 1;
  SendMessageW(hEdit, WM_SETREDRAW, FALSE, 0);
  CHARRANGE sel{};
  SendMessageW(hEdit, EM_EXGETSEL, 0, (LPARAM)&sel);
  POINT scroll{};
  SendMessageW(hEdit, EM_GETSCROLLPOS, 0, (LPARAM)&scroll);

  static wchar_t line[COLOR_LINE_MAX + 1];
  int count = (int)SendMessageW(hEdit, EM_GETLINECOUNT, 0, 0);
  for (int i = 0; i < count; i++) {
    LONG start = (LONG)SendMessageW(hEdit, EM_LINEINDEX, i, 0);
    if (start < 0) continue;
    int len = (int)SendMessageW(hEdit, EM_LINELENGTH, start, 0);
    if (len < 1) continue;
    // EM_GETLINE takes the buffer size in its first word.
    *(WORD*)line = (WORD)COLOR_LINE_MAX;
    int got = (int)SendMessageW(hEdit, EM_GETLINE, i, (LPARAM)line);
    if (got < 0) got = 0;
    if (got > COLOR_LINE_MAX) got = COLOR_LINE_MAX;
    line[got] = 0;
    for (const ColorRun& r : color_line(std::wstring_view(line, got), gIsNec, len))
      apply_format(start + r.start, start + r.start + r.len, r.colour, r.bold);
  }

  SendMessageW(hEdit, EM_EXSETSEL, 0, (LPARAM)&sel);
  SendMessageW(hEdit, EM_SETSCROLLPOS, 0, (LPARAM)&scroll);
  SendMessageW(hEdit, WM_SETREDRAW, TRUE, 0);
  InvalidateRect(hEdit, nullptr, TRUE);
  gColoring = 0;
}

void insert_template(int k) {
  if (k < 0 || k > 6) return;
  int ln = (int)SendMessageW(hEdit, EM_LINEFROMCHAR, (WPARAM)-1, 0);
  LONG start = (LONG)SendMessageW(hEdit, EM_LINEINDEX, ln, 0);
  LONG len = (LONG)SendMessageW(hEdit, EM_LINELENGTH, start, 0);
  CHARRANGE cr{start + len, start + len};
  SendMessageW(hEdit, EM_EXSETSEL, 0, (LPARAM)&cr);
  wchar_t text[512];
  _snwprintf(text, 511, L"\r\n%ls", INS_TXT[k]);
  text[511] = 0;
  SendMessageW(hEdit, EM_REPLACESEL, TRUE, (LPARAM)text);
  SetFocus(hEdit);
}

void show_help() {
  MessageBoxW(hMain, HELP_TEXT, HELP_TITLE, MB_OK | MB_ICONINFORMATION);
}
