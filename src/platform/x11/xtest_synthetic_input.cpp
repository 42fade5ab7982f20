/*
 * Fakes key presses and releases through XTest on a connection of its own. The constructor opens
 * that connection, checks for the extension and only then loads the key symbols, whose presence
 * alone marks the object usable. sendKey maps a virtual key to a keysym, then to a keycode, and
 * sends the event.
 */
#include "platform/x11/xtest_synthetic_input.h"

#include <xcb/xtest.h>

#include <cstdlib>

#include "platform/x11/keysym_virtual_keys.h"

XtestSyntheticInput::XtestSyntheticInput(const char* displayName) : x_(displayName) {
  if (!x_.ok()) {
    error_ = x_.error();
    return;
  }
  const xcb_query_extension_reply_t* xtest = xcb_get_extension_data(x_.get(), &xcb_test_id);
  if (!xtest || !xtest->present) {
    error_ = "the X server lacks XTEST";
    return;
  }
  symbols_ = xcb_key_symbols_alloc(x_.get());
}

XtestSyntheticInput::~XtestSyntheticInput() {
  if (symbols_) xcb_key_symbols_free(symbols_);
}

void XtestSyntheticInput::sendKey(std::uint32_t virtualKey, bool keyUp) {
  std::lock_guard lock(mutex_);
  if (!symbols_) return;
  const xcb_keysym_t sym = keysymOfVirtualKey(virtualKey);
  if (sym == XCB_NO_SYMBOL) return;
  xcb_keycode_t* codes = xcb_key_symbols_get_keycode(symbols_, sym);
  if (!codes) return;
  // Only the first keycode is used; the list is ended by XCB_NO_SYMBOL, so an empty one stops just
  // below.
  const xcb_keycode_t code = codes[0];
  std::free(codes);
  if (code == XCB_NO_SYMBOL) return;
  xcb_test_fake_input(x_.get(), keyUp ? XCB_KEY_RELEASE : XCB_KEY_PRESS, code, XCB_CURRENT_TIME,
                      XCB_WINDOW_NONE, 0, 0, 0);
  xcb_flush(x_.get());
  // Nothing is selected here: what comes back is errors, which would pile up.
  while (xcb_generic_event_t* event = xcb_poll_for_event(x_.get())) std::free(event);
}
