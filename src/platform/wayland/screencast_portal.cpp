/*
 * Drives the portal's ScreenCast interface through sd-bus. Each step is a method call whose real
 * answer comes later as a Response signal on a request object, so request() listens on that
 * object's path, makes the call, then pumps the bus until the Response arrives or the stop
 * descriptor fires. start() chains CreateSession, SelectSources and Start, keeping the session
 * handle for openPipeWireRemote(), for the Closed watch and for the Close sent on destruction. All
 * of this shares one bus connection and one session handle, so the calls must come in that order.
 */
#include "platform/wayland/screencast_portal.h"

#include <fcntl.h>
#include <poll.h>

#include <cstring>
#include <vector>

namespace {

constexpr const char* kPortal = "org.freedesktop.portal.Desktop";
constexpr const char* kPortalPath = "/org/freedesktop/portal/desktop";
constexpr const char* kScreenCast = "org.freedesktop.portal.ScreenCast";
constexpr const char* kRequest = "org.freedesktop.portal.Request";
constexpr const char* kSession = "org.freedesktop.portal.Session";
// Kept until the user revokes it; from version 4 of the interface.
constexpr std::uint32_t kPersistUntilRevoked = 2;
constexpr std::uint32_t kPersistSinceVersion = 4;
// The user's answer "yes" in a Response.
constexpr std::uint32_t kResponseSuccess = 0;

// Options of a call, a{sv}, built one entry at a time.
void openOptions(sd_bus_message* m) { sd_bus_message_open_container(m, 'a', "{sv}"); }
void closeOptions(sd_bus_message* m) { sd_bus_message_close_container(m); }
// The overload picks the variant's D-Bus type: 's' for text here, 'u' for unsigned below.
void option(sd_bus_message* m, const char* key, const char* text) {
  sd_bus_message_append(m, "{sv}", key, "s", text);
}
void option(sd_bus_message* m, const char* key, std::uint32_t value) {
  sd_bus_message_append(m, "{sv}", key, "u", value);
}
void optionBool(sd_bus_message* m, const char* key, bool value) {
  // sd-bus reads a 'b' argument as an int, hence the cast.
  sd_bus_message_append(m, "{sv}", key, "b", static_cast<int>(value));
}

// Any failure, such as no portal on the bus, leaves the value at 0, which callers take as absent.
std::uint32_t portalProperty(sd_bus* bus, const char* name) {
  std::uint32_t value = 0;
  sd_bus_error error = SD_BUS_ERROR_NULL;
  sd_bus_get_property_trivial(bus, kPortal, kPortalPath, kScreenCast, name, &error, 'u', &value);
  sd_bus_error_free(&error);
  return value;
}

}  // namespace

CursorMode chooseCursorMode(std::uint32_t available) {
  // Embedded is tried before Metadata. A mask of 6 gives Embedded, a mask of 5 gives Metadata, and
  // a mask of 1 or 0 gives Hidden.
  for (CursorMode mode : {CursorMode::Embedded, CursorMode::Metadata}) {
    if (available & static_cast<std::uint32_t>(mode)) return mode;
  }
  return CursorMode::Hidden;
}

// What a Response carried.
struct ScreencastPortal::Reply {
  bool done = false;
  // Starts at 1, the cancel code, so a Response whose code cannot be read is never taken for
  // success.
  std::uint32_t response = 1;
  std::string sessionHandle;
  std::string restoreToken;
  std::vector<std::uint32_t> nodes;
};

namespace {

// One stream: its node; its properties are not needed.
int readStream(sd_bus_message* m, std::uint32_t& node) {
  // Passes on the enter result: 0 at the end of the array stops the caller's loop, and a negative
  // value means a malformed message.
  const int r = sd_bus_message_enter_container(m, 'r', "ua{sv}");
  if (r <= 0) return r;
  sd_bus_message_read(m, "u", &node);
  sd_bus_message_skip(m, "a{sv}");
  sd_bus_message_exit_container(m);
  return 1;
}

int onResponse(sd_bus_message* m, void* data, sd_bus_error*) {
  auto& reply = *static_cast<ScreencastPortal::Reply*>(data);
  // Marked done before parsing, so a malformed Response still ends the wait instead of leaving it
  // hanging.
  reply.done = true;
  if (sd_bus_message_read(m, "u", &reply.response) < 0) return 0;
  if (sd_bus_message_enter_container(m, 'a', "{sv}") <= 0) return 0;
  // Each entry's key is read first. Unhandled keys have their variant skipped so that the next
  // entry can be entered.
  while (sd_bus_message_enter_container(m, 'e', "sv") > 0) {
    const char* key = nullptr;
    sd_bus_message_read(m, "s", &key);
    const std::string k = key ? key : "";
    const char* text = nullptr;
    if (k == "session_handle" && sd_bus_message_read(m, "v", "s", &text) >= 0 && text) {
      reply.sessionHandle = text;
    } else if (k == "restore_token" && sd_bus_message_read(m, "v", "s", &text) >= 0 && text) {
      reply.restoreToken = text;
    } else if (k == "streams" && sd_bus_message_enter_container(m, 'v', "a(ua{sv})") > 0) {
      sd_bus_message_enter_container(m, 'a', "(ua{sv})");
      std::uint32_t node = 0;
      while (readStream(m, node) > 0) reply.nodes.push_back(node);
      sd_bus_message_exit_container(m);
      sd_bus_message_exit_container(m);
    } else {
      sd_bus_message_skip(m, "v");
    }
    sd_bus_message_exit_container(m);
  }
  return 0;
}

int onClosed(sd_bus_message*, void* data, sd_bus_error*) {
  *static_cast<bool*>(data) = true;
  return 0;
}

}  // namespace

ScreencastPortal::ScreencastPortal(int stopFd) : stopFd_(stopFd) {
  if (sd_bus_open_user(&bus_) < 0) {
    bus_ = nullptr;
    error_ = "no session bus";
  }
}

ScreencastPortal::~ScreencastPortal() {
  // Only a session the portal has not already closed is closed here.
  if (bus_ && !session_.empty() && !closed_) {
    sd_bus_call_method(bus_, kPortal, session_.c_str(), kSession, "Close", nullptr, nullptr, "");
  }
  if (bus_) sd_bus_flush_close_unref(bus_);
}

bool ScreencastPortal::answers(Source source) {
  sd_bus* bus = nullptr;
  // A short-lived connection of its own, so the check needs no instance.
  if (sd_bus_open_user(&bus) < 0) return false;
  // AvailableSourceTypes is a mask. For Virtual (4), a value of 7 answers yes and 3 answers no.
  const bool yes = portalProperty(bus, "version") > 0 &&
                   (portalProperty(bus, "AvailableSourceTypes") & static_cast<std::uint32_t>(source));
  sd_bus_flush_close_unref(bus);
  return yes;
}

// The counter makes tokens unique within this object (suffix 1, then 2, and so on), and the portal
// puts them into request and session paths.
std::string ScreencastPortal::nextToken() { return "kelvaro" + std::to_string(++tokens_); }

bool ScreencastPortal::waitFor(const bool& done) {
  while (!done) {
    // Every queued message is handled before sleeping. r > 0 means one was handled and `done` may
    // now be set.
    const int r = sd_bus_process(bus_, nullptr);
    if (r < 0) return false;
    if (r > 0) continue;
    pollfd p[2] = {{sd_bus_get_fd(bus_), static_cast<short>(sd_bus_get_events(bus_)), 0},
                   {stopFd_, POLLIN, 0}};
    // Waits without a timeout on both the bus and the stop eventfd. A readable stop descriptor
    // ends the wait as a failure, so shutting down does not wait for the user's answer.
    if (poll(p, 2, -1) < 0 || (p[1].revents & POLLIN)) return false;
  }
  return true;
}

bool ScreencastPortal::request(const char* method, const char* what, const Append& leading,
                               const Append& options, Reply& reply) {
  if (!bus_) return false;
  const char* unique = nullptr;
  sd_bus_get_unique_name(bus_, &unique);
  // The request's path is known before the call, so that no Response is missed.
  std::string sender = unique ? unique + 1 : "";
  // A unique name such as ":1.42" becomes "1_42": the leading character is dropped and dots become
  // underscores, matching how the portal names request objects.
  for (char& c : sender) {
    if (c == '.') c = '_';
  }
  const std::string token = nextToken();
  const std::string path = std::string(kPortalPath) + "/request/" + sender + "/" + token;
  sd_bus_slot* slot = nullptr;
  // The match is held in `slot` and dropped at the end whatever the outcome, so onResponse never
  // writes into `reply` after this returns.
  if (sd_bus_match_signal(bus_, &slot, kPortal, path.c_str(), kRequest, "Response", onResponse, &reply) < 0) {
    error_ = std::string("cannot listen for the portal's answer to ") + what;
    return false;
  }
  sd_bus_message* m = nullptr;
  sd_bus_message_new_method_call(bus_, &m, kPortal, kPortalPath, kScreenCast, method);
  // Positional arguments come first, then one options dict with handle_token ahead of the caller's
  // entries.
  leading(m);
  openOptions(m);
  option(m, "handle_token", token.c_str());
  options(m);
  closeOptions(m);
  sd_bus_error error = SD_BUS_ERROR_NULL;
  sd_bus_message* answer = nullptr;
  // The immediate answer carries only the request path, which is already known, so it is freed
  // unread.
  const int r = sd_bus_call(bus_, m, 0, &error, &answer);
  sd_bus_message_unref(m);
  sd_bus_message_unref(answer);
  bool ok = r >= 0;
  if (!ok) {
    error_ = std::string("the portal refused ") + what + ": " +
             (error.message ? error.message : std::strerror(-r));
  } else if (!waitFor(reply.done)) {
    error_ = std::string("no answer from the portal to ") + what;
    ok = false;
  } else if (reply.response != kResponseSuccess) {
    error_ = std::string("the portal declined ") + what +
             (reply.response == 1 ? " (the user cancelled)" : "");
    ok = false;
  }
  sd_bus_error_free(&error);
  sd_bus_slot_unref(slot);
  return ok;
}

bool ScreencastPortal::start(Source source, const std::string& restoreToken, Shared& out) {
  if (!bus_) return false;
  // 0 means the property could not be read, so no portal is there.
  const std::uint32_t version = portalProperty(bus_, "version");
  if (version == 0) {
    error_ = "no screen cast portal answers";
    return false;
  }
  Reply created;
  // Drawn from the same counter as request tokens, so it never repeats one of them.
  const std::string sessionToken = nextToken();
  if (!request("CreateSession", "a session", [](sd_bus_message*) {},
               [&](sd_bus_message* m) { option(m, "session_handle_token", sessionToken.c_str()); },
               created)) {
    return false;
  }
  // Kept as soon as CreateSession succeeds, so the destructor still closes the session if a later
  // step fails.
  session_ = created.sessionHandle;
  const char* session = session_.c_str();
  // The chosen mode is also what decides pointerRecords at the end.
  const CursorMode cursor = chooseCursorMode(portalProperty(bus_, "AvailableCursorModes"));
  Reply selected;
  const bool virtualOne = source == Source::Virtual;
  if (!request("SelectSources", virtualOne ? "a virtual monitor" : "the choice of a monitor",
               [&](sd_bus_message* m) { sd_bus_message_append(m, "o", session); },
               [&](sd_bus_message* m) {
                 option(m, "types", static_cast<std::uint32_t>(source));
                 optionBool(m, "multiple", false);
                 option(m, "cursor_mode", static_cast<std::uint32_t>(cursor));
                 // Persistence and restore tokens are sent only to version 4 and later; older
                 // portals get neither option.
                 if (version >= kPersistSinceVersion) {
                   option(m, "persist_mode", kPersistUntilRevoked);
                   if (!restoreToken.empty()) option(m, "restore_token", restoreToken.c_str());
                 }
               },
               selected)) {
    return false;
  }
  Reply started;
  // Start takes the session and a parent window id, and the empty string means no parent window.
  if (!request("Start", "the screen cast",
               [&](sd_bus_message* m) { sd_bus_message_append(m, "os", session, ""); },
               [](sd_bus_message*) {}, started)) {
    return false;
  }
  // A successful Start without streams still leaves nothing to capture.
  if (started.nodes.empty()) {
    error_ = "the portal started a screen cast of no monitor";
    return false;
  }
  // With multiple set to false only one source was chosen, so the first node is taken.
  out.node = started.nodes.front();
  out.restoreToken = started.restoreToken;
  out.pointerRecords = cursor == CursorMode::Metadata;
  return true;
}

int ScreencastPortal::openPipeWireRemote() {
  sd_bus_message* m = nullptr;
  sd_bus_message_new_method_call(bus_, &m, kPortal, kPortalPath, kScreenCast, "OpenPipeWireRemote");
  sd_bus_message_append(m, "o", session_.c_str());
  openOptions(m);
  closeOptions(m);
  sd_bus_error error = SD_BUS_ERROR_NULL;
  sd_bus_message* answer = nullptr;
  int fd = -1;
  // The duplicate, at 3 or above and close-on-exec, outlives `answer`, which is freed below along
  // with the descriptor it carries.
  if (sd_bus_call(bus_, m, 0, &error, &answer) >= 0) {
    int borrowed = -1;
    // The message owns its descriptor.
    if (sd_bus_message_read(answer, "h", &borrowed) >= 0) fd = fcntl(borrowed, F_DUPFD_CLOEXEC, 3);
  }
  // error_ is set only on failure, with the bus error's text when there is one.
  if (fd < 0) error_ = std::string("the portal gave no PipeWire remote") + (error.message ? std::string(": ") + error.message : "");
  sd_bus_message_unref(m);
  sd_bus_message_unref(answer);
  sd_bus_error_free(&error);
  return fd;
}

bool ScreencastPortal::watchUntilStopped() {
  sd_bus_slot* slot = nullptr;
  // Closed comes on the session's own path. onClosed sets closed_, which both ends the wait and
  // stops the destructor from sending Close.
  if (sd_bus_match_signal(bus_, &slot, kPortal, session_.c_str(), kSession, "Closed", onClosed, &closed_) < 0) {
    return false;
  }
  waitFor(closed_);
  sd_bus_slot_unref(slot);
  // Only a Closed signal sets closed_. A wait ended by the stop descriptor or a bus failure
  // returns true.
  return !closed_;
}
