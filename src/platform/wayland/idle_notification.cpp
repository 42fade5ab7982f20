/*
 * Opens its own Wayland connection and, during one roundtrip, binds a seat and whichever idle
 * protocols the registry offers. It then subscribes to idle and resumed events for that seat with
 * the given timeout. The listeners are plain functions given this object as user data, and they
 * forward each event to changed(), which calls the handler set by watch(). dispatch() reads
 * without waiting, so it can run from the UI loop whenever fd() is readable.
 */
#include "platform/wayland/idle_notification.h"

#include <poll.h>
#include <wayland-client.h>

#include <cstring>

#include "ext-idle-notify-v1-client-protocol.h"
#include "idle-client-protocol.h"

namespace {

void onGlobal(void* data, wl_registry* registry, std::uint32_t name, const char* interface, std::uint32_t version) {
  static_cast<IdleNotification*>(data)->announced(registry, name, interface, version);
}
// Removed globals are ignored.
void onGlobalRemove(void*, wl_registry*, std::uint32_t) {}
constexpr wl_registry_listener kRegistryListener = {onGlobal, onGlobalRemove};

void onIdled(void* data, ext_idle_notification_v1*) { static_cast<IdleNotification*>(data)->changed(true); }
void onResumed(void* data, ext_idle_notification_v1*) { static_cast<IdleNotification*>(data)->changed(false); }
constexpr ext_idle_notification_v1_listener kNotificationListener = {onIdled, onResumed};

void onKdeIdle(void* data, org_kde_kwin_idle_timeout*) { static_cast<IdleNotification*>(data)->changed(true); }
void onKdeResumed(void* data, org_kde_kwin_idle_timeout*) { static_cast<IdleNotification*>(data)->changed(false); }
constexpr org_kde_kwin_idle_timeout_listener kKdeListener = {onKdeIdle, onKdeResumed};

}  // namespace

IdleNotification::IdleNotification(std::uint32_t timeoutMs) {
  display_ = wl_display_connect(nullptr);
  if (!display_) {
    error_ = "cannot reach the Wayland compositor";
    return;
  }
  registry_ = wl_display_get_registry(display_);
  wl_registry_add_listener(registry_, &kRegistryListener, this);
  // The roundtrip makes the registry announce its globals, so announced() has bound what it can
  // before subscribe() chooses.
  if (wl_display_roundtrip(display_) < 0) {
    error_ = "the Wayland compositor did not answer";
    return;
  }
  subscribe(timeoutMs);
}

void IdleNotification::announced(wl_registry* registry, std::uint32_t name, const char* interface, std::uint32_t) {
  // The first seat: a desktop has one.
  if (!seat_ && std::strcmp(interface, wl_seat_interface.name) == 0) {
    seat_ = static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
  } else if (std::strcmp(interface, ext_idle_notifier_v1_interface.name) == 0) {
    notifier_ = static_cast<ext_idle_notifier_v1*>(wl_registry_bind(registry, name, &ext_idle_notifier_v1_interface, 1));
  } else if (std::strcmp(interface, org_kde_kwin_idle_interface.name) == 0) {
    kdeIdle_ = static_cast<org_kde_kwin_idle*>(wl_registry_bind(registry, name, &org_kde_kwin_idle_interface, 1));
  }
}

void IdleNotification::subscribe(std::uint32_t timeoutMs) {
  if (!seat_) {
    error_ = "the Wayland compositor has no seat";
  } else if (notifier_) {
    protocol_ = "ext-idle-notify-v1";
    notification_ = ext_idle_notifier_v1_get_idle_notification(notifier_, timeoutMs, seat_);
    ext_idle_notification_v1_add_listener(notification_, &kNotificationListener, this);
  } else if (kdeIdle_) {
    protocol_ = "org_kde_kwin_idle";
    kdeTimeout_ = org_kde_kwin_idle_get_idle_timeout(kdeIdle_, seat_, timeoutMs);
    org_kde_kwin_idle_timeout_add_listener(kdeTimeout_, &kKdeListener, this);
  } else {
    error_ = "the Wayland compositor offers no idle notification (ext-idle-notify-v1 or org_kde_kwin_idle)";
  }
  // Sends the requests now rather than at the next dispatch.
  wl_display_flush(display_);
}

IdleNotification::~IdleNotification() {
  // Without a display nothing was bound. Objects are destroyed before the display is disconnected.
  if (!display_) return;
  if (notification_) ext_idle_notification_v1_destroy(notification_);
  if (notifier_) ext_idle_notifier_v1_destroy(notifier_);
  if (kdeTimeout_) org_kde_kwin_idle_timeout_release(kdeTimeout_);
  if (kdeIdle_) org_kde_kwin_idle_destroy(kdeIdle_);
  if (seat_) wl_seat_destroy(seat_);
  if (registry_) wl_registry_destroy(registry_);
  wl_display_disconnect(display_);
}

int IdleNotification::fd() const {
  // After a protocol error on the connection, -1 tells callers to stop watching it.
  return display_ && wl_display_get_error(display_) == 0 ? wl_display_get_fd(display_) : -1;
}

void IdleNotification::dispatch() {
  if (fd() < 0) return;
  while (wl_display_prepare_read(display_) != 0) wl_display_dispatch_pending(display_);
  wl_display_flush(display_);
  // Only what has come: the UI loop does not wait here.
  pollfd p{wl_display_get_fd(display_), POLLIN, 0};
  if (poll(&p, 1, 0) == 1) {
    wl_display_read_events(display_);
  } else {
    // A prepared read must be either completed or cancelled; it is cancelled here when nothing has
    // arrived.
    wl_display_cancel_read(display_);
  }
  // Runs the listeners for what was read, which reach changed().
  wl_display_dispatch_pending(display_);
}

void IdleNotification::changed(bool idle) {
  // Events arriving before watch() are dropped.
  if (handler_) handler_(idle);
}
