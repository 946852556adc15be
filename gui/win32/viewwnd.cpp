// The 3D view window. Until a preview has produced geometry it shows its empty background,
// the summary line and the mouse hint.
#include <windows.h>

#include "app.h"
#include "helpers.h"

wchar_t gMeshInfo[256];
int vShowMesh = 1, vShowI = 1;

static void paint_view(HWND hwnd, HDC dc) {
  RECT rc;
  GetClientRect(hwnd, &rc);
  int W = rc.right, H = rc.bottom;
  if (W <= 0 || H <= 0) return;
  Offscreen off(dc, W, H);
  HDC mem = off.dc;
  HBRUSH bg = CreateSolidBrush(RGB(0xFA, 0xFB, 0xFD));
  FillRect(mem, &rc, bg);
  DeleteObject(bg);
  SetBkMode(mem, TRANSPARENT);
  HGDIOBJ of = SelectObject(mem, fSmall);
  SetTextColor(mem, RGB(0x66, 0x70, 0x85));
  RECT info{10, 6, W - 10, 24};
  DrawTextW(mem, gMeshInfo, -1, &info, DT_SINGLELINE | DT_LEFT | DT_NOPREFIX | DT_END_ELLIPSIS);
  SetTextColor(mem, RGB(0x98, 0xA2, 0xB3));
  RECT hint{70, H - 22, W - 10, H - 4};
  DrawTextW(mem,
            L"drag: rotate   \u00B7   wheel: zoom   \u00B7   double-click: reset   \u00B7   red = "
            L"feed, violet = load",
            -1, &hint, DT_SINGLELINE | DT_LEFT | DT_NOPREFIX | DT_END_ELLIPSIS);
  SelectObject(mem, of);
}

LRESULT CALLBACK ViewProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(hwnd, &ps);
      paint_view(hwnd, dc);
      EndPaint(hwnd, &ps);
      return 0;
    }
  }
  return DefWindowProcW(hwnd, msg, wp, lp);
}
