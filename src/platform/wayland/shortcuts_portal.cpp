/*
 * Binds one global shortcut through the GlobalShortcuts portal with sd-bus, as a chain of
 * asynchronous requests. bind() sends CreateSession; onCreated() reads the session handle,
 * subscribes to Activated and sends BindShortcuts; onBound() only logs; onActivated() calls the
 * handler. Each Response is matched on a request path built from the sender name and a handle
 * token, and the callbacks run only inside process(). unbind() drops the slots and closes the
 * session.
 */
#include "platform/wayland/shortcuts_portal.h"

#include <cstdint>
#include <cstring>

#include "log/log.h"

namespace {

constexpr const char* kName = "ShortcutsPortal";
constexpr const char* kPortal = "org.freedesktop.portal.Desktop";
constexpr const char* kPortalPath = "/org/freedesktop/portal/desktop";
constexpr const char* kGlobalShortcuts = "org.freedesktop.portal.GlobalShortcuts";
constexpr const char* kRequest = "org.freedesktop.portal.Request";
constexpr const char* kSession = "org.freedesktop.portal.Session";
constexpr const char* kCreateToken = "kelvaro_shortcuts";
constexpr const char* kSessionToken = "kelvaro_shortcuts_session";
constexpr const char* kBindToken = "kelvaro_shortcuts_bind";
// The user's answer "yes" in a Response.
constexpr std::uint32_t kResponseSuccess = 0;

// The data is the ShortcutsPortal registered with each match.
ShortcutsPortal& self(void* data) { return *static_cast<ShortcutsPortal*>(data); }

// The Response's code; the results are left to read.
std::uint32_t responseOf(sd_bus_message* m) {
  std::uint32_t response = 1;
  // A failed read counts as the non-success code 1.
  if (sd_bus_message_read(m, "u", &response) < 0) return 1;
  return response;
}

// The text under `key` in the results a{sv} that follow; empty when absent.
std::string resultText(sd_bus_message* m, const char* key) {
  std::string found;
  // Entries under other keys are skipped, so the cursor reaches the next entry; a value that is
  // not a string leaves the result empty.
  if (sd_bus_message_enter_container(m, 'a', "{sv}") < 0) return found;
  while (sd_bus_message_enter_container(m, 'e', "sv") > 0) {
    const char* name = nullptr;
    sd_bus_message_read(m, "s", &name);
    const char* text = nullptr;
    if (name && std::strcmp(name, key) == 0 && sd_bus_message_read(m, "v", "s", &text) >= 0 && text) {
      found = text;
    } else {
      sd_bus_message_skip(m, "v");
    }
    sd_bus_message_exit_container(m);
  }
  sd_bus_message_exit_container(m);
  return found;
}

}  // namespace

bool GlobalShortcutsOffered() {
  sd_bus* bus = nullptr;
  // A fresh user-bus connection; a failed property call leaves version 0, so false.
  if (sd_bus_open_user(&bus) < 0) return false;
  std::uint32_t version = 0;
  sd_bus_error error = SD_BUS_ERROR_NULL;
  sd_bus_get_property_trivial(bus, kPortal, kPortalPath, kGlobalShortcuts, "version", &error, 'u', &version);
  sd_bus_error_free(&error);
  sd_bus_flush_close_unref(bus);
  return version > 0;
}

std::string HotKeyNote() {
  return "the clear-ghost hotkey Alt+C is off (the desktop portal offers no global shortcuts): "
         "bind a key to `kelvaro --clear-ghost` in the compositor instead";
}

ShortcutsPortal::ShortcutsPortal() {
  // Without a user bus, bus_ stays null and every later call does nothing or returns false.
  if (sd_bus_open_user(&bus_) < 0) {
    bus_ = nullptr;
    return;
  }
  const char* unique = nullptr;
  sd_bus_get_unique_name(bus_, &unique);
  // ":1.42" is written "1_42" in the portal's object paths.
  sender_ = unique ? unique + 1 : "";
  for (char& c : sender_) {
    if (c == '.') c = '_';
  }
}

ShortcutsPortal::~ShortcutsPortal() {
  // The session is closed while the bus is still open.
  unbind();
  if (bus_) sd_bus_flush_close_unref(bus_);
}

bool ShortcutsPortal::request(const char* method, const std::string& token, sd_bus_slot*& slot,
                              sd_bus_message_handler_t answered,
                              const std::function<int(sd_bus_message*)>& append) {
  if (!bus_) return false;
  // The request path is known in advance from the sender and the handle token put into the call's
  // options.
  const std::string path = std::string(kPortalPath) + "/request/" + sender_ + "/" + token;
  // Listening before asking: the answer may come before the call returns.
  if (sd_bus_match_signal(bus_, &slot, kPortal, path.c_str(), kRequest, "Response", answered, this) < 0) {
    return false;
  }
  sd_bus_message* m = nullptr;
  bool sent = sd_bus_message_new_method_call(bus_, &m, kPortal, kPortalPath, kGlobalShortcuts, method) >= 0 &&
              append(m) >= 0 && sd_bus_call_async(bus_, nullptr, m, nullptr, nullptr, 0) >= 0;
  sd_bus_message_unref(m);
  // Flushed so the call leaves now, even if process() is not called soon.
  sent = sent && sd_bus_flush(bus_) >= 0;
  if (!sent) LogWarning("%s: cannot ask the desktop portal for %s.\n", kName, method);
  return sent;
}

bool ShortcutsPortal::bind(const std::string& id, const std::string& description, const std::string& trigger,
                           std::function<void()> pressed) {
  // Kept for onCreated(), which sends the bind once the session exists.
  id_ = id;
  description_ = description;
  trigger_ = trigger;
  pressed_ = std::move(pressed);
  return request("CreateSession", kCreateToken, created_, onCreated, [](sd_bus_message* m) {
    return sd_bus_message_append(m, "a{sv}", 2, "handle_token", "s", kCreateToken, "session_handle_token", "s",
                                 kSessionToken);
  });
}

int ShortcutsPortal::onCreated(sd_bus_message* m, void* data, sd_bus_error*) {
  ShortcutsPortal& p = self(data);
  const std::uint32_t response = responseOf(m);
  p.session_ = resultText(m, "session_handle");
  // A refusal or a missing handle ends the chain: no Activated match and no bind.
  if (response != kResponseSuccess || p.session_.empty()) {
    LogWarning("%s: the desktop portal made no global shortcuts session (%u).\n", kName, response);
    return 0;
  }
  sd_bus_match_signal(p.bus_, &p.activated_, kPortal, kPortalPath, kGlobalShortcuts, "Activated", onActivated, &p);
  p.request("BindShortcuts", kBindToken, p.bound_, onBound, [&p](sd_bus_message* call) {
    // The session path, an array of one shortcut (the id and two options), an empty parent window,
    // then options of one entry carrying the bind token.
    return sd_bus_message_append(call, "oa(sa{sv})sa{sv}", p.session_.c_str(), 1, p.id_.c_str(), 2,
                                 "description", "s", p.description_.c_str(), "preferred_trigger", "s",
                                 p.trigger_.c_str(), "", 1, "handle_token", "s", kBindToken);
  });
  return 0;
}

int ShortcutsPortal::onBound(sd_bus_message* m, void* data, sd_bus_error*) {
  const std::uint32_t response = responseOf(m);
  if (response == kResponseSuccess) {
    LogInfo("%s: the desktop binds the clear-ghost hotkey (%s preferred).\n", kName, self(data).trigger_.c_str());
  } else {
    LogWarning("%s: the desktop did not bind the clear-ghost hotkey (%u): bind a key to "
               "`kelvaro --clear-ghost` in the compositor instead.\n", kName, response);
  }
  return 0;
}

int ShortcutsPortal::onActivated(sd_bus_message* m, void* data, sd_bus_error*) {
  ShortcutsPortal& p = self(data);
  const char* session = nullptr;
  const char* id = nullptr;
  // The session handle and the shortcut id come first; the rest of the signal is not read.
  if (sd_bus_message_read(m, "os", &session, &id) < 0 || !session || !id) return 0;
  // Presses for other sessions or shortcuts on the portal are ignored.
  if (p.session_ == session && p.id_ == id && p.pressed_) p.pressed_();
  return 0;
}

void ShortcutsPortal::process() {
  if (!bus_) return;
  // Each sd_bus_process call handles at most one message; 0 means none is left.
  while (sd_bus_process(bus_, nullptr) > 0) {
  }
}

void ShortcutsPortal::unbind() {
  // Slots go first, so no callback runs during or after the Close.
  dropSlots();
  if (bus_ && !session_.empty()) {
    // A blocking call on the session object; its reply and errors are ignored.
    sd_bus_call_method(bus_, kPortal, session_.c_str(), kSession, "Close", nullptr, nullptr, "");
  }
  session_.clear();
  pressed_ = nullptr;
}

void ShortcutsPortal::dropSlots() {
  // sd_bus_slot_unref returns null, so each field is left null and a second call does nothing.
  created_ = sd_bus_slot_unref(created_);
  bound_ = sd_bus_slot_unref(bound_);
  activated_ = sd_bus_slot_unref(activated_);
}
