/*
 * Watches logind's PrepareForSleep signal on the system bus or on a given bus, and holds a delay
 * lock on sleep while a handler is set. watch subscribes to the signal and asks for the lock
 * without waiting; both the answer and the signals arrive only through dispatch, which the caller
 * runs when fd() is readable. On suspend the handler runs and the lock is closed afterwards so the
 * sleep can go on; on resume the lock is asked for again.
 */
#include "platform/x11/logind_power_monitor.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstring>

namespace {

constexpr const char* kLogind = "org.freedesktop.login1";
constexpr const char* kManagerPath = "/org/freedesktop/login1";
constexpr const char* kManager = "org.freedesktop.login1.Manager";
// What the lock is shown as to the user (systemd-inhibit --list).
constexpr const char* kLockWho = "Kelvaro";
constexpr const char* kLockWhy = "The e-ink panel shows its close picture before sleep.";

// Returns null, with `error` set, when any step fails; unreffing the half-built bus yields null.
// sd-bus results are negative errno values, hence strerror(-r).
sd_bus* connect(const std::string& address, std::string& error) {
  sd_bus* bus = nullptr;
  int r = 0;
  if (address.empty()) {
    r = sd_bus_open_system(&bus);
  } else if ((r = sd_bus_new(&bus)) >= 0) {
    if ((r = sd_bus_set_address(bus, address.c_str())) >= 0 &&
        (r = sd_bus_set_bus_client(bus, 1)) >= 0) {
      r = sd_bus_start(bus);
    }
  }
  if (r < 0) {
    bus = sd_bus_unref(bus);
    error = std::string("cannot connect to the ") + (address.empty() ? "system bus" : address) +
            ": " + std::strerror(-r);
  }
  return bus;
}

}  // namespace

LogindPowerMonitor::LogindPowerMonitor(const std::string& busAddress) {
  bus_ = connect(busAddress, error_);
}

LogindPowerMonitor::~LogindPowerMonitor() { close(); }

// Releases the lock first, then the match slot, then the bus, which is flushed before it closes;
// after this fd() is -1 and ok() is false.
void LogindPowerMonitor::close() {
  releaseSleepLock();
  signal_ = sd_bus_slot_unref(signal_);
  bus_ = sd_bus_flush_close_unref(bus_);
}

int LogindPowerMonitor::fd() const { return bus_ ? sd_bus_get_fd(bus_) : -1; }

void LogindPowerMonitor::dispatch() {
  if (!bus_) return;
  int r = 0;
  // One message a call, and reading may queue several.
  while ((r = sd_bus_process(bus_, nullptr)) > 0) {
  }
  // A lost bus stays readable at its end: it is closed for good.
  if (r < 0) close();
}

// An empty handler stops watching: the match is dropped and the lock let go. The match is made
// only once and kept across later calls.
bool LogindPowerMonitor::watch(Handler handler) {
  if (!bus_) return false;
  handler_ = std::move(handler);
  if (!handler_) {
    signal_ = sd_bus_slot_unref(signal_);
    releaseSleepLock();
    return true;
  }
  if (!signal_ && sd_bus_match_signal(bus_, &signal_, kLogind, kManagerPath, kManager,
                                      "PrepareForSleep", onPrepareForSleep, this) < 0) {
    return false;
  }
  takeSleepLock();
  return true;
}

// Skips when a lock is held or a request is still unanswered, so repeated calls ask only once;
// lockAsked_ stays false when the request could not be queued.
void LogindPowerMonitor::takeSleepLock() {
  if (sleepLock_ >= 0 || lockAsked_) return;
  // Asked without waiting: the answer comes through dispatch().
  lockAsked_ = sd_bus_call_method_async(bus_, nullptr, kLogind, kManagerPath, kManager, "Inhibit",
                                        onInhibited, this, "ssss", "sleep", kLockWho, kLockWhy,
                                        "delay") >= 0;
}

void LogindPowerMonitor::releaseSleepLock() {
  if (sleepLock_ >= 0) ::close(sleepLock_);
  sleepLock_ = -1;
}

// Clears the pending flag whatever the answer; an error reply leaves no lock, and signals still
// arrive. The copy is kept only while still watching and without a lock; it is numbered 3 or
// above, closed on exec, and a failed fcntl leaves -1.
int LogindPowerMonitor::onInhibited(sd_bus_message* reply, void* self, sd_bus_error*) {
  auto& monitor = *static_cast<LogindPowerMonitor*>(self);
  monitor.lockAsked_ = false;
  int lock = -1;
  if (sd_bus_message_is_method_error(reply, nullptr) || sd_bus_message_read(reply, "h", &lock) < 0) {
    return 0;
  }
  // The descriptor belongs to the message: the lock is a copy of it.
  if (monitor.handler_ && monitor.sleepLock_ < 0) monitor.sleepLock_ = fcntl(lock, F_DUPFD_CLOEXEC, 3);
  return 0;
}

// The handler is copied before the call, so a handler that calls watch and replaces handler_ does
// not destroy the function still running. The lock is closed only after the handler returns, which
// is what makes the suspend wait for it.
int LogindPowerMonitor::onPrepareForSleep(sd_bus_message* message, void* self, sd_bus_error*) {
  auto& monitor = *static_cast<LogindPowerMonitor*>(self);
  int start = 0;
  // A true argument means sleep is starting, false that it has ended.
  if (!monitor.handler_ || sd_bus_message_read(message, "b", &start) < 0) return 0;
  const Handler handler = monitor.handler_;
  handler(start ? kPowerSuspend : kPowerResumeSuspend);
  if (start) {
    monitor.releaseSleepLock();
  } else if (monitor.handler_) {
    monitor.takeSleepLock();
  }
  return 0;
}
