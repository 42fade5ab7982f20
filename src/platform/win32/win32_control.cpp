/*
 * Reads and changes one dialog control through its window handle. Text goes through the
 * window-text calls, converted to and from UTF-8. Enabling and visibility go through the window's
 * state. Check boxes use BM_ messages and sliders use TBM_ messages. Nothing is cached: every call
 * asks or tells the window itself.
 */
#include "platform/win32/win32_control.h"

#include <windows.h>
// The platform headers below need windows.h first.
#include <commctrl.h>

#include "platform/win32/utf16.h"

std::string Win32Control::text() const {
  // The extra character is room for the terminator GetWindowTextW writes. The string is then cut
  // to the count it reports, which may be shorter than the length first asked.
  std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(control_)) + 1, L'\0');
  text.resize(static_cast<std::size_t>(GetWindowTextW(control_, text.data(), static_cast<int>(text.size()))));
  return toUtf8(text);
}

void Win32Control::setText(const std::string& text) { SetWindowTextW(control_, toUtf16(text).c_str()); }

bool Win32Control::enabled() const { return IsWindowEnabled(control_) != FALSE; }

void Win32Control::setEnabled(bool enabled) { EnableWindow(control_, enabled); }

bool Win32Control::shown() const { return (GetWindowLongW(control_, GWL_STYLE) & WS_VISIBLE) != 0; }

void Win32Control::setShown(bool shown) { ShowWindow(control_, shown ? SW_SHOW : SW_HIDE); }

CheckState Win32Control::checkState() const {
  switch (SendMessageW(control_, BM_GETCHECK, 0, 0)) {
    case BST_CHECKED:
      return CheckState::Checked;
    case BST_INDETERMINATE:
      return CheckState::Indeterminate;
    default:
      return CheckState::Unchecked;
  }
}

void Win32Control::setCheckState(CheckState state) {
  const WPARAM check = state == CheckState::Checked         ? BST_CHECKED
                       : state == CheckState::Indeterminate ? BST_INDETERMINATE
                                                            : BST_UNCHECKED;
  SendMessageW(control_, BM_SETCHECK, check, 0);
}

void Win32Control::setSliderRange(int min, int max) {
  // Only the second call redraws (TRUE), so setting both ends costs one repaint.
  SendMessageW(control_, TBM_SETRANGEMIN, FALSE, min);
  SendMessageW(control_, TBM_SETRANGEMAX, TRUE, max);
}

int Win32Control::sliderPosition() const {
  return static_cast<int>(SendMessageW(control_, TBM_GETPOS, 0, 0));
}

void Win32Control::setSliderPosition(int position) { SendMessageW(control_, TBM_SETPOS, TRUE, position); }
