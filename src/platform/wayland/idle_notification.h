#pragma once

// The compositor's word on whether the user is at the seat: after `timeoutMs`
// without input it says idle, at the next input resumed. A Wayland client sees
// no input but its own windows', so this is how the program learns of input
// elsewhere. Spoken through ext-idle-notify-v1, or KDE's org_kde_kwin_idle
// where that is what the compositor offers (wlroots before 0.16). One
// connection of its own, used on the UI thread only.

#include <cstdint>
#include <functional>
#include <string>

#include "platform/x11/desktop_events.h"

struct wl_display;
struct wl_registry;
struct wl_seat;
struct ext_idle_notifier_v1;
struct ext_idle_notification_v1;
struct org_kde_kwin_idle;
struct org_kde_kwin_idle_timeout;

class IdleNotification : public EventSource {
 public:
  using Handler = std::function<void(bool idle)>;

  explicit IdleNotification(std::uint32_t timeoutMs);
  ~IdleNotification() override;
  IdleNotification(const IdleNotification&) = delete;
  IdleNotification& operator=(const IdleNotification&) = delete;

  // False when the compositor cannot be reached or offers neither protocol;
  // error() then says why.
  bool ok() const { return error_.empty(); }
  const std::string& error() const { return error_; }
  // The protocol spoken: "ext-idle-notify-v1" or "org_kde_kwin_idle".
  const char* protocol() const { return protocol_; }

  // -1 once the connection is lost.
  int fd() const override;
  // Reads what the compositor sent and calls the handler for each change.
  void dispatch() override;
  void watch(Handler handler) { handler_ = std::move(handler); }

  // For the listeners.
  void changed(bool idle);
  void announced(wl_registry* registry, std::uint32_t name, const char* interface, std::uint32_t version);

 private:
  void subscribe(std::uint32_t timeoutMs);

  wl_display* display_ = nullptr;
  wl_registry* registry_ = nullptr;
  wl_seat* seat_ = nullptr;
  ext_idle_notifier_v1* notifier_ = nullptr;
  ext_idle_notification_v1* notification_ = nullptr;
  org_kde_kwin_idle* kdeIdle_ = nullptr;
  org_kde_kwin_idle_timeout* kdeTimeout_ = nullptr;
  const char* protocol_ = "";
  std::string error_;
  Handler handler_;
};
