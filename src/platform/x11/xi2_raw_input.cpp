#include "platform/x11/xi2_raw_input.h"

#include <X11/keysym.h>
#include <xcb/xcbext.h>
#include <xcb/xinput.h>

#include <algorithm>
#include <cstdlib>

#include "platform/x11/keysym_virtual_keys.h"

namespace {

constexpr std::uint32_t kMouseEvents = XCB_INPUT_XI_EVENT_MASK_RAW_MOTION |
                                       XCB_INPUT_XI_EVENT_MASK_RAW_BUTTON_PRESS |
                                       XCB_INPUT_XI_EVENT_MASK_RAW_BUTTON_RELEASE;
constexpr std::uint32_t kKeyEvents =
    XCB_INPUT_XI_EVENT_MASK_RAW_KEY_PRESS | XCB_INPUT_XI_EVENT_MASK_RAW_KEY_RELEASE;
// Raw events reach the root during other clients' grabs from 2.1 on.
constexpr std::uint16_t kXiMajor = 2;
constexpr std::uint16_t kXiMinor = 2;
// X keycodes start at 8; the scan code is the keycode less that.
constexpr xcb_keycode_t kFirstKeycode = 8;
// One wheel notch, as Windows counts it; buttons 4 to 7 are the wheel's.
constexpr int kWheelDelta = 120;
constexpr xcb_button_t kButtonLeft = 1;
constexpr xcb_button_t kButtonRight = 3;
constexpr xcb_button_t kWheelUp = 4;
constexpr xcb_button_t kWheelDown = 5;
constexpr xcb_button_t kWheelLeft = 6;
constexpr xcb_button_t kWheelRight = 7;

template <typename T>
using Reply = std::unique_ptr<T, decltype(&std::free)>;
template <typename T>
Reply<T> reply(T* r) {
  return Reply<T>(r, &std::free);
}

// The wheel's delta in the high word of mouseData, signed as Windows signs it.
std::uint32_t wheelData(int delta) {
  return static_cast<std::uint32_t>(static_cast<std::uint16_t>(static_cast<std::int16_t>(delta)))
         << 16;
}

struct ModifierMasks {
  std::uint16_t alt = 0;
  std::uint16_t numLock = 0;
};

// The modifiers Alt and NumLock are bound to on this server.
ModifierMasks modifierMasks(xcb_connection_t* c, xcb_key_symbols_t* symbols) {
  ModifierMasks masks;
  auto map = reply(xcb_get_modifier_mapping_reply(c, xcb_get_modifier_mapping(c), nullptr));
  if (!map) return masks;
  const xcb_keycode_t* codes = xcb_get_modifier_mapping_keycodes(map.get());
  const int perModifier = map->keycodes_per_modifier;
  for (int modifier = 0; modifier < 8; ++modifier) {
    for (int i = 0; i < perModifier; ++i) {
      const xcb_keysym_t sym = xcb_key_symbols_get_keysym(symbols, codes[modifier * perModifier + i], 0);
      const auto bit = static_cast<std::uint16_t>(1u << modifier);
      // The first modifier a key is bound to: a grab needs one exact state.
      if ((sym == XK_Alt_L || sym == XK_Alt_R) && !masks.alt) masks.alt = bit;
      if (sym == XK_Num_Lock && !masks.numLock) masks.numLock = bit;
    }
  }
  return masks;
}

}  // namespace

Xi2RawInput::Xi2RawInput(const char* displayName) : x_(displayName) {
  if (!x_.ok()) {
    error_ = x_.error();
    return;
  }
  symbols_.reset(xcb_key_symbols_alloc(x_.get()));
  const xcb_query_extension_reply_t* ext = xcb_get_extension_data(x_.get(), &xcb_input_id);
  auto version = ext && ext->present
                     ? reply(xcb_input_xi_query_version_reply(
                           x_.get(), xcb_input_xi_query_version(x_.get(), kXiMajor, kXiMinor), nullptr))
                     : reply<xcb_input_xi_query_version_reply_t>(nullptr);
  // Without it the hotkey still works: only watching the input needs it.
  if (!version || version->major_version < kXiMajor ||
      (version->major_version == kXiMajor && version->minor_version < kXiMinor)) {
    return;
  }
  xinputOpcode_ = ext->major_opcode;
}

Xi2RawInput::~Xi2RawInput() {
  for (const HotKey& key : hotKeys_) ungrab(key);
  if (x_.ok()) xcb_flush(x_.get());
}

int Xi2RawInput::fd() const { return ok() ? xcb_get_file_descriptor(x_.get()) : -1; }

void Xi2RawInput::dispatch() {
  if (!x_.ok()) return;
  for (;;) {
    // A button's pointer query may read further events into the queue: this
    // takes them too.
    while (xcb_generic_event_t* raw = xcb_poll_for_event(x_.get())) {
      Reply<xcb_generic_event_t> event(raw, &std::free);
      handle(event.get());
    }
    if (!answerMove(false)) break;
    if (movedSinceQuestion_) askWherePointerIs();
  }
  // Looking for an answer not yet in may have read events into the queue,
  // where no readable descriptor would call for them.
  while (xcb_generic_event_t* raw = xcb_poll_for_queued_event(x_.get())) {
    Reply<xcb_generic_event_t> event(raw, &std::free);
    handle(event.get());
  }
}

bool Xi2RawInput::watchMouse(MouseHandler handler) {
  if (!ok() || !rawEvents()) return false;
  mouse_ = std::move(handler);
  return selectRawEvents();
}

bool Xi2RawInput::watchKeys(KeyHandler handler) {
  if (!ok() || !rawEvents()) return false;
  keys_ = std::move(handler);
  altHeld_.reset();
  controlHeld_.reset();
  return selectRawEvents();
}

bool Xi2RawInput::selectRawEvents() {
  struct {
    xcb_input_event_mask_t head;
    std::uint32_t bits;
  } mask{{XCB_INPUT_DEVICE_ALL_MASTER, 1}, (mouse_ ? kMouseEvents : 0) | (keys_ ? kKeyEvents : 0)};
  auto cookie = xcb_input_xi_select_events_checked(x_.get(), x_.root(), 1, &mask.head);
  return reply(xcb_request_check(x_.get(), cookie)) == nullptr;
}

bool Xi2RawInput::grabHotKey(std::uint32_t modifiers, std::uint32_t virtualKey,
                             std::function<void()> pressed) {
  if (!ok() || (modifiers & ~kModAlt) != 0) return false;
  const xcb_keysym_t sym = keysymOfVirtualKey(virtualKey);
  auto codes = reply(sym == XCB_NO_SYMBOL ? nullptr : xcb_key_symbols_get_keycode(symbols_.get(), sym));
  if (!codes || codes.get()[0] == XCB_NO_SYMBOL) return false;
  const ModifierMasks masks = modifierMasks(x_.get(), symbols_.get());
  if ((modifiers & kModAlt) && !masks.alt) return false;
  ungrabHotKey(modifiers, virtualKey);

  HotKey key{modifiers, virtualKey, codes.get()[0],
             static_cast<std::uint16_t>((modifiers & kModAlt) ? masks.alt : 0), {}, std::move(pressed)};
  // The combination fires whatever the state of CapsLock and NumLock.
  std::vector<std::uint16_t> locks{0, XCB_MOD_MASK_LOCK};
  if (masks.numLock) {
    locks.push_back(masks.numLock);
    locks.push_back(static_cast<std::uint16_t>(masks.numLock | XCB_MOD_MASK_LOCK));
  }
  bool refused = false;
  for (std::uint16_t lock : locks) {
    const auto state = static_cast<std::uint16_t>(key.state | lock);
    auto cookie = xcb_grab_key_checked(x_.get(), 1, x_.root(), state, key.keycode,
                                       XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
    if (reply(xcb_request_check(x_.get(), cookie))) {
      refused = true;
    } else {
      key.grabbed.push_back(state);
    }
  }
  if (refused) {
    ungrab(key);
    xcb_flush(x_.get());
    return false;
  }
  hotKeys_.push_back(std::move(key));
  return true;
}

void Xi2RawInput::ungrabHotKey(std::uint32_t modifiers, std::uint32_t virtualKey) {
  auto it = std::find_if(hotKeys_.begin(), hotKeys_.end(), [&](const HotKey& k) {
    return k.modifiers == modifiers && k.virtualKey == virtualKey;
  });
  if (it == hotKeys_.end()) return;
  ungrab(*it);
  hotKeys_.erase(it);
  xcb_flush(x_.get());
}

void Xi2RawInput::ungrab(const HotKey& key) {
  for (std::uint16_t state : key.grabbed) xcb_ungrab_key(x_.get(), key.keycode, x_.root(), state);
}

void Xi2RawInput::handle(const xcb_generic_event_t* event) {
  const std::uint8_t type = event->response_type & 0x7F;
  if (type == XCB_GE_GENERIC) {
    const auto* generic = reinterpret_cast<const xcb_ge_generic_event_t*>(event);
    if (generic->extension == xinputOpcode_) handleRaw(generic->event_type, event);
  } else if (type == XCB_KEY_PRESS) {
    const auto* press = reinterpret_cast<const xcb_key_press_event_t*>(event);
    auto key = std::find_if(hotKeys_.begin(), hotKeys_.end(), [press](const HotKey& k) {
      return k.keycode == press->detail &&
             std::find(k.grabbed.begin(), k.grabbed.end(), press->state & 0xFF) != k.grabbed.end();
    });
    // A copy: the handler may ungrab its own key.
    if (key == hotKeys_.end() || !key->pressed) return;
    const std::function<void()> pressed = key->pressed;
    pressed();
  } else if (type == XCB_MAPPING_NOTIFY) {
    xcb_refresh_keyboard_mapping(symbols_.get(),
                                 const_cast<xcb_mapping_notify_event_t*>(
                                     reinterpret_cast<const xcb_mapping_notify_event_t*>(event)));
  }
}

void Xi2RawInput::handleRaw(std::uint16_t type, const xcb_generic_event_t* event) {
  const auto* raw = reinterpret_cast<const xcb_input_raw_button_press_event_t*>(event);
  switch (type) {
    case XCB_INPUT_RAW_MOTION:
      if (mouse_) pointerMoved();
      break;
    case XCB_INPUT_RAW_BUTTON_PRESS:
    case XCB_INPUT_RAW_BUTTON_RELEASE: {
      if (!mouse_) break;
      const bool down = type == XCB_INPUT_RAW_BUTTON_PRESS;
      switch (raw->detail) {
        case kButtonLeft: deliverButton(down ? kMsgLButtonDown : kMsgLButtonUp, 0); break;
        case kButtonRight: deliverButton(down ? kMsgRButtonDown : kMsgRButtonUp, 0); break;
        // A notch is one press and release: the press carries it.
        case kWheelUp: if (down) deliverButton(kMsgMouseWheel, wheelData(kWheelDelta)); break;
        case kWheelDown: if (down) deliverButton(kMsgMouseWheel, wheelData(-kWheelDelta)); break;
        case kWheelLeft: if (down) deliverButton(kMsgMouseHWheel, wheelData(-kWheelDelta)); break;
        case kWheelRight: if (down) deliverButton(kMsgMouseHWheel, wheelData(kWheelDelta)); break;
        default: break;
      }
      break;
    }
    case XCB_INPUT_RAW_KEY_PRESS:
    case XCB_INPUT_RAW_KEY_RELEASE:
      if (keys_) deliverKey(static_cast<xcb_keycode_t>(raw->detail), type == XCB_INPUT_RAW_KEY_PRESS);
      break;
    default:
      break;
  }
}

void Xi2RawInput::pointerMoved() {
  if (pointerQuestion_) {
    movedSinceQuestion_ = true;
  } else {
    askWherePointerIs();
  }
}

void Xi2RawInput::askWherePointerIs() {
  pointerQuestion_ = xcb_query_pointer(x_.get(), x_.root()).sequence;
  movedSinceQuestion_ = false;
  xcb_flush(x_.get());
}

bool Xi2RawInput::answerMove(bool wait) {
  if (!pointerQuestion_) return false;
  void* answer = nullptr;
  xcb_generic_error_t* error = nullptr;
  if (wait) {
    answer = xcb_query_pointer_reply(x_.get(), xcb_query_pointer_cookie_t{*pointerQuestion_}, &error);
  } else if (!xcb_poll_for_reply(x_.get(), *pointerQuestion_, &answer, &error)) {
    return false;
  }
  std::free(error);
  pointerQuestion_.reset();
  const auto pointer = reply(static_cast<xcb_query_pointer_reply_t*>(answer));
  if (pointer) deliverMouse(kMsgMouseMove, {pointer->root_x, pointer->root_y, 0});
  return true;
}

void Xi2RawInput::deliverButton(std::uintptr_t message, std::uint32_t mouseData) {
  const xcb_query_pointer_cookie_t cookie = xcb_query_pointer(x_.get(), x_.root());
  // The moves before it come first; its answer tells where the later ones went.
  answerMove(true);
  MouseHookRecord record{0, 0, mouseData};
  if (auto pointer = reply(xcb_query_pointer_reply(x_.get(), cookie, nullptr))) {
    record.x = pointer->root_x;
    record.y = pointer->root_y;
  }
  if (movedSinceQuestion_) {
    movedSinceQuestion_ = false;
    deliverMouse(kMsgMouseMove, {record.x, record.y, 0});
  }
  deliverMouse(message, record);
}

void Xi2RawInput::deliverMouse(std::uintptr_t message, const MouseHookRecord& record) {
  // A copy: the handler may clear itself.
  const MouseHandler handler = mouse_;
  if (handler) handler(message, record);
}

void Xi2RawInput::deliverKey(xcb_keycode_t keycode, bool down) {
  const xcb_keysym_t sym = xcb_key_symbols_get_keysym(symbols_.get(), keycode, 0);
  if (sym == XK_Alt_L || sym == XK_Alt_R) altHeld_[keycode] = down;
  if (sym == XK_Control_L || sym == XK_Control_R) controlHeld_[keycode] = down;
  // Keys typed while Alt is held (Alt's own press included) are system keys.
  const bool system = altHeld_.any() && controlHeld_.none();
  const std::uintptr_t message = down ? (system ? kMsgSysKeyDown : kMsgKeyDown)
                                      : (system ? kMsgSysKeyUp : kMsgKeyUp);
  const KeyHandler handler = keys_;
  handler(message, KeyboardHookRecord{virtualKeyOfKeysym(sym),
                                      static_cast<std::uint32_t>(keycode - kFirstKeycode)});
}
