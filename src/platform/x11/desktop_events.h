#pragma once

// What the Linux window system hears from the desktop besides its own windows:
// raw input of the whole desktop and the hotkey, the panel's arrival and
// removal, sleep and resume, and the requests of other processes. The UI loop watches each source's descriptor and
// calls dispatch() on the UI thread when it is readable; dispatch() calls the
// handlers set on the source. Handlers are set and cleared on the UI thread.

#include <cstdint>
#include <functional>

#include "platform/input_hooks.h"
#include "platform/window_messages.h"
#include "platform/window_system.h"

class EventSource {
 public:
  virtual ~EventSource() = default;
  // Readable when dispatch() has something to deliver; -1 when the source is closed.
  virtual int fd() const = 0;
  virtual void dispatch() = 0;
};

// Pointer, wheel and key events anywhere on the desktop, as the hook records
// with their messages (kMsgMouseMove, kMsgMouseWheel, kMsgKeyDown, ...), and
// the one combination grabbed as the hotkey.
class RawInput : public EventSource {
 public:
  using MouseHandler = std::function<void(std::uintptr_t message, const MouseHookRecord&)>;
  using KeyHandler = std::function<void(std::uintptr_t message, const KeyboardHookRecord&)>;
  // An empty handler stops the delivery. False when the server cannot deliver.
  virtual bool watchMouse(MouseHandler handler) = 0;
  virtual bool watchKeys(KeyHandler handler) = 0;
  // `modifiers` of kModAlt..., `virtualKey` a Windows virtual-key code. False
  // when the combination cannot be grabbed (another client holds it).
  virtual bool grabHotKey(std::uint32_t modifiers, std::uint32_t virtualKey,
                          std::function<void()> pressed) = 0;
  virtual void ungrabHotKey(std::uint32_t modifiers, std::uint32_t virtualKey) = 0;
};

// Arrival and removal of devices of an interface class, as kMsgDeviceChange
// delivers them: kDeviceArrival or kDeviceRemoveComplete with a device-interface
// record whose name carries the device's vendor and product ids.
class DeviceMonitor : public EventSource {
 public:
  using Handler = std::function<void(WParam event, const DeviceChangeRecord& record)>;
  // False when the system's device events cannot be had.
  virtual bool watch(const InterfaceClass& interfaceClass, Handler handler) = 0;
};

// Sleep and resume of the machine, as kMsgPowerBroadcast's kPowerSuspend and
// kPowerResumeSuspend.
class PowerMonitor : public EventSource {
 public:
  using Handler = std::function<void(WParam event)>;
  // False when the session's power events cannot be had.
  virtual bool watch(Handler handler) = 0;
};

// A request from another process that says nothing more: a signal that asks
// the program to end, another start of it that asks to see its window.
class RequestSource : public EventSource {
 public:
  using Handler = std::function<void()>;
  // An empty handler stops the delivery.
  virtual void watch(Handler handler) = 0;
};
