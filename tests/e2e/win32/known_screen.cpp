// known_screen: covers the primary screen with a still picture of known
// pixels until it receives a command (scripts/e2e-windows compares the panel
// with a screenshot of it). Five gray bands 0, 64, 128, 192, 255 from left to
// right; a white square near the top-left corner (orientation); red, green
// and blue blocks along the bottom (colour order). Exits 0 when closed.

#include <windows.h>

namespace {

constexpr const wchar_t* kCaption = L"Kelvaro known screen";
constexpr int kBands = 5;
constexpr BYTE kBandGray[kBands] = {0, 64, 128, 192, 255};
constexpr COLORREF kBottomBlocks[] = {RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 0, 255)};

void fill(HDC dc, int left, int top, int right, int bottom, COLORREF colour) {
  const RECT r{left, top, right, bottom};
  const HBRUSH brush = CreateSolidBrush(colour);
  FillRect(dc, &r, brush);
  DeleteObject(brush);
}

void paint(HWND window) {
  PAINTSTRUCT ps;
  const HDC dc = BeginPaint(window, &ps);
  RECT client;
  GetClientRect(window, &client);
  const int w = client.right, h = client.bottom;
  for (int i = 0; i < kBands; ++i) {
    const BYTE g = kBandGray[i];
    fill(dc, w * i / kBands, 0, w * (i + 1) / kBands, h, RGB(g, g, g));
  }
  fill(dc, w / 20, h / 20, w / 20 + w / 10, h / 20 + h / 10, RGB(255, 255, 255));
  const int blocks = sizeof kBottomBlocks / sizeof kBottomBlocks[0];
  for (int i = 0; i < blocks; ++i) {
    fill(dc, w * i / blocks, h * 4 / 5, w * (i + 1) / blocks, h, kBottomBlocks[i]);
  }
  EndPaint(window, &ps);
}

LRESULT CALLBACK windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_PAINT:
      paint(window);
      return 0;
    case WM_COMMAND:
      DestroyWindow(window);
      return 0;
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
    default:
      return DefWindowProcW(window, message, wParam, lParam);
  }
}

}  // namespace

int wWinMain(HINSTANCE instance, HINSTANCE, wchar_t*, int) {
  WNDCLASSW c{};
  c.lpfnWndProc = windowProc;
  c.hInstance = instance;
  c.lpszClassName = L"KelvaroKnownScreen";
  // No cursor of its own: the pointer over it keeps the shape it had.
  if (!RegisterClassW(&c)) return 1;
  const HWND window = CreateWindowExW(WS_EX_TOPMOST, c.lpszClassName, kCaption, WS_POPUP | WS_VISIBLE, 0, 0,
                                      GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN),
                                      nullptr, nullptr, instance, nullptr);
  if (!window) return 1;
  MSG m;
  while (GetMessageW(&m, nullptr, 0, 0) > 0) {
    TranslateMessage(&m);
    DispatchMessageW(&m);
  }
  return 0;
}
