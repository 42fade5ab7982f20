#pragma once

// Sleep and resume from logind's PrepareForSleep signal. While watching, it
// holds a delay lock on sleep, so that the machine waits for the handler of
// the suspend (the panel shows its close picture) before it sleeps; the lock
// is let go when the handler returns and taken again on resume. UI thread only.

#include <systemd/sd-bus.h>

#include <string>

#include "platform/x11/desktop_events.h"

class LogindPowerMonitor : public PowerMonitor {
 public:
  // The system bus, or the bus at `busAddress` (a D-Bus address) when given.
  explicit LogindPowerMonitor(const std::string& busAddress = {});
  ~LogindPowerMonitor() override;
  LogindPowerMonitor(const LogindPowerMonitor&) = delete;
  LogindPowerMonitor& operator=(const LogindPowerMonitor&) = delete;

  // False when the bus could not be reached; error() then says why.
  bool ok() const { return bus_ != nullptr; }
  const std::string& error() const { return error_; }

  int fd() const override;
  void dispatch() override;
  // Without logind's lock (none is granted) the events still come.
  bool watch(Handler handler) override;

 private:
  static int onPrepareForSleep(sd_bus_message* message, void* self, sd_bus_error* error);
  static int onInhibited(sd_bus_message* reply, void* self, sd_bus_error* error);
  void takeSleepLock();
  void releaseSleepLock();
  void close();

  sd_bus* bus_ = nullptr;
  sd_bus_slot* signal_ = nullptr;
  std::string error_;
  Handler handler_;
  int sleepLock_ = -1;
  bool lockAsked_ = false;
};
