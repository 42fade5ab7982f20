#pragma once

// Raw input of the whole desktop through XInput 2 raw events on the root
// window (seen even while another client grabs the devices), and the hotkey as
// a passive key grab on the root, which needs the core protocol alone. Raw
// events carry no position: a move is delivered once the server has answered
// where the pointer is (one question out at a time, the moves meanwhile taken
// into its answer), a button or wheel with where the pointer is when it is
// dispatched. UI thread only.

#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>

#include <bitset>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/x11/desktop_events.h"
#include "platform/x11/xcb_connection.h"

class Xi2RawInput : public RawInput {
 public:
  explicit Xi2RawInput(const char* displayName = nullptr);
  ~Xi2RawInput() override;

  // False when there is no X server; error() says why.
  bool ok() const { return error_.empty(); }
  const std::string& error() const { return error_; }
  // Whether the server has XInput 2.2, which watching the input needs.
  bool rawEvents() const { return xinputOpcode_ != 0; }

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
  void pointerMoved();
  void askWherePointerIs();
  // Delivers the move whose question has been answered, with `wait` once the
  // answer is in; false when no question is out or its answer is not in.
  bool answerMove(bool wait);
  void deliverButton(std::uintptr_t message, std::uint32_t mouseData);
  void deliverMouse(std::uintptr_t message, const MouseHookRecord& record);
  void deliverKey(xcb_keycode_t keycode, bool down);
  void ungrab(const HotKey& key);

  XcbConnection x_;
  std::string error_;
  std::unique_ptr<xcb_key_symbols_t, SymbolsDeleter> symbols_;
  std::uint8_t xinputOpcode_ = 0;  // 0: no XInput 2.2
  std::optional<unsigned> pointerQuestion_;  // its sequence number, while out
  bool movedSinceQuestion_ = false;
  MouseHandler mouse_;
  KeyHandler keys_;
  std::vector<HotKey> hotKeys_;
  // Alt and Control keys held, by keycode: Alt without Control makes the
  // system key messages.
  std::bitset<256> altHeld_;
  std::bitset<256> controlHeld_;
};
