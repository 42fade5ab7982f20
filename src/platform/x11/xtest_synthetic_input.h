#pragma once

// Keys made up through XTest, which the server treats as typed on its
// keyboard. Any thread: the connection is this object's own, used under a lock.

#include <xcb/xcb_keysyms.h>

#include <memory>
#include <mutex>
#include <string>

#include "platform/synthetic_input.h"
#include "platform/x11/xcb_connection.h"

class XtestSyntheticInput : public SyntheticInput {
 public:
  explicit XtestSyntheticInput(const char* displayName = nullptr);
  ~XtestSyntheticInput() override;

  // False when there is no X server or it lacks XTEST; error() then says why,
  // and no key is sent (a request of a missing extension ends the connection).
  bool ok() const { return symbols_ != nullptr; }
  const std::string& error() const { return error_; }

  // A key no key of the keyboard types is not sent.
  void sendKey(std::uint32_t virtualKey, bool keyUp) override;

 private:
  std::mutex mutex_;
  XcbConnection x_;
  std::string error_;
  xcb_key_symbols_t* symbols_ = nullptr;
};
