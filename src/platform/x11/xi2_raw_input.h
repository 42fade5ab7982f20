#pragma once

// Raw input of the whole desktop through XInput 2 raw events on the root
// window (seen even while another client grabs the devices), and the hotkey as
// a passive key grab on the root. Raw events carry no position, so each mouse
// event is given the pointer's position when it is dispatched. UI thread only.

#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>

#include <bitset>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/x11/desktop_events.h"
#include "platform/x11/xcb_connection.h"

class Xi2RawInput : public RawInput {
 public:
  explicit Xi2RawInput(const char* displayName = nullptr);
  ~Xi2RawInput() override;

  // False when there is no X server or it lacks XInput 2.2; error() says why.
  bool ok() const { return error_.empty(); }
  const std::string& error() const { return error_; }

  int fd() const override;
  void dispatch() override;
  bool watchMouse(MouseHandler handler) override;
  bool watchKeys(KeyHandler handler) override;
  bool grabHotKey(std::uint32_t modifiers, std::uint32_t virtualKey,
                  std::function<void()> pressed) override;
  void ungrabHotKey(std::uint32_t modifiers, std::uint32_t virtualKey) override;

 private:
  struct HotKey {
    std::uint32_t modifiers = 0;
    std::uint32_t virtualKey = 0;
    xcb_keycode_t keycode = 0;
    std::uint16_t state = 0;  // the modifier mask without the lock modifiers
    std::vector<std::uint16_t> grabbed;
    std::function<void()> pressed;
  };
  struct SymbolsDeleter {
    void operator()(xcb_key_symbols_t* s) const { xcb_key_symbols_free(s); }
  };

  bool selectRawEvents();
  void handle(const xcb_generic_event_t* event);
  void handleRaw(std::uint16_t type, const xcb_generic_event_t* event);
  void deliverMouse(std::uintptr_t message, std::uint32_t mouseData);
  void deliverKey(xcb_keycode_t keycode, bool down);
  void ungrab(const HotKey& key);

  XcbConnection x_;
  std::string error_;
  std::unique_ptr<xcb_key_symbols_t, SymbolsDeleter> symbols_;
  std::uint8_t xinputOpcode_ = 0;
  MouseHandler mouse_;
  KeyHandler keys_;
  std::vector<HotKey> hotKeys_;
  // Alt and Control keys held, by keycode: Alt without Control makes the
  // system key messages.
  std::bitset<256> altHeld_;
  std::bitset<256> controlHeld_;
};
