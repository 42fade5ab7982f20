/*
 * Registers a window class whose procedure paints a fixed 64×48 picture and then sets the owning
 * KnownWindow's painted_ flag, found through GWLP_USERDATA. The constructor makes a topmost popup
 * at the screen origin and links the window to the object. waitPainted pumps messages until that
 * flag is set.
 */
#include "known_window.h"

namespace {

constexpr wchar_t kClassName[] = L"KelvaroKnownWindow";

// The negative height makes this a top-down DIB, so row 0 is the top. With 32 bits and BI_RGB,
// each uint32 is read as 0x00RRGGBB, matching colourAt.
void paintKnownPicture(HDC dc) {
  std::vector<std::uint32_t> pixels(KnownWindow::kWidth * KnownWindow::kHeight);
  for (int y = 0; y < KnownWindow::kHeight; ++y) {
    for (int x = 0; x < KnownWindow::kWidth; ++x) pixels[y * KnownWindow::kWidth + x] = KnownWindow::colourAt(x, y);
  }
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = KnownWindow::kWidth;
  info.bmiHeader.biHeight = -KnownWindow::kHeight;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  SetDIBitsToDevice(dc, 0, 0, KnownWindow::kWidth, KnownWindow::kHeight, 0, 0, 0,
                    KnownWindow::kHeight, pixels.data(), &info, DIB_RGB_COLORS);
}

}  // namespace

LRESULT CALLBACK KnownWindow::procedure(HWND window, UINT message, WPARAM w, LPARAM l) {
  if (message == WM_PAINT) {
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(window, &paint);
    paintKnownPicture(dc);
    EndPaint(window, &paint);
    // The pointer is stored only after CreateWindowExW returns, so a paint before that finds null
    // and leaves painted_ unset.
    auto* self = reinterpret_cast<KnownWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (self) self->painted_ = true;
    return 0;
  }
  return DefWindowProcW(window, message, w, l);
}

KnownWindow::KnownWindow() {
  WNDCLASSW wc{};
  wc.lpfnWndProc = procedure;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = kClassName;
  wc.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));
  RegisterClassW(&wc);
  window_ = CreateWindowExW(WS_EX_TOPMOST, kClassName, L"known", WS_POPUP, 0, 0, kWidth, kHeight,
                            nullptr, nullptr, wc.hInstance, nullptr);
  SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  ShowWindow(window_, SW_SHOW);
  UpdateWindow(window_);
}

KnownWindow::~KnownWindow() { DestroyWindow(window_); }

void KnownWindow::waitPainted() {
  // Bounded by messages, not by time: the paint comes once the window is shown.
  MSG msg;
  // Queued messages are dispatched first. When the queue is empty, a forced redraw produces a new
  // WM_PAINT. The loop gives up after 1000 turns.
  for (int i = 0; i < 1000 && !painted_; ++i) {
    if (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      DispatchMessageW(&msg);
    } else {
      RedrawWindow(window_, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    }
  }
  // Pushes any batched GDI drawing out, so the picture is on the screen before the caller captures
  // it.
  GdiFlush();
}
