#pragma once

#include <systemd/sd-bus.h>

#include <functional>
#include <string>

// Whether the desktop portal on the session bus offers global shortcuts
// (org.freedesktop.portal.GlobalShortcuts).
bool GlobalShortcutsOffered();

// The log's line on the clear-ghost hotkey in a Wayland session where the
// portal's global shortcuts cannot be had: how the user has it instead.
std::string HotKeyNote();

// One global shortcut through the desktop portal, on a bus connection of its
// own: a session is made and the shortcut bound with a preferred trigger,
// which the desktop may show the user to confirm or change; every press
// calls the handler. The answers arrive as the bus is processed: the owner
// watches fd() and calls process(), on one thread.
class ShortcutsPortal {
 public:
  ShortcutsPortal();
  ~ShortcutsPortal();
  ShortcutsPortal(const ShortcutsPortal&) = delete;
  ShortcutsPortal& operator=(const ShortcutsPortal&) = delete;

  // -1 without a session bus.
  int fd() const { return bus_ ? sd_bus_get_fd(bus_) : -1; }
  // Asks for the shortcut `id`, `trigger` in the portal's notation (such as
  // "ALT+c"); false when the request could not be sent.
  bool bind(const std::string& id, const std::string& description, const std::string& trigger,
            std::function<void()> pressed);
  // Ends the session, and the shortcut with it.
  void unbind();
  void process();

  static int onCreated(sd_bus_message* m, void* data, sd_bus_error*);
  static int onBound(sd_bus_message* m, void* data, sd_bus_error*);
  static int onActivated(sd_bus_message* m, void* data, sd_bus_error*);

 private:
  // Calls `method` of the portal with the arguments `append` adds and, once
  // its request answers, `answered`.
  bool request(const char* method, const std::string& token, sd_bus_slot*& slot,
               sd_bus_message_handler_t answered, const std::function<int(sd_bus_message*)>& append);
  void dropSlots();

  sd_bus* bus_ = nullptr;
  sd_bus_slot* created_ = nullptr;
  sd_bus_slot* bound_ = nullptr;
  sd_bus_slot* activated_ = nullptr;
  std::string sender_;  // the connection's unique name as the portal's paths write it
  std::string session_;
  std::string id_;
  std::string description_;
  std::string trigger_;
  std::function<void()> pressed_;
};
