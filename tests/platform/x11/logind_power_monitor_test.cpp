/*
 * Checks LogindPowerMonitor against TestLogind, which takes logind's name on the session bus given
 * by DBUS_SESSION_BUS_ADDRESS, answers Inhibit with pipe ends and emits PrepareForSleep. Each test
 * builds the monitor as a fixture member and calls watch with a callback that records power
 * events. It then drives logind: serveUntilLocks lets the monitor's Inhibit call be answered,
 * prepareForSleep sends the signal, and pumpUntil runs the monitor until the callback has fired.
 * The pipe behind each lock shows whether the monitor still holds its delay lock, so the order of
 * handling the suspend and then releasing the lock can be checked. The last test uses a bus
 * address that cannot exist.
 */
#include "platform/x11/logind_power_monitor.h"

#include <fcntl.h>
#include <poll.h>
#include <systemd/sd-bus.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/x11/event_pump.h"

namespace {

constexpr const char* kPath = "/org/freedesktop/login1";
constexpr const char* kManager = "org.freedesktop.login1.Manager";

// An unset variable gives an empty address, which SetUp rejects before any fixture test body runs.
std::string testBus() {
  const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  return address ? address : "";
}

// On any failure of creation or start this returns null (sd_bus_unref returns null), so callers
// test only for null.
sd_bus* connectTo(const std::string& address) {
  sd_bus* bus = nullptr;
  if (sd_bus_new(&bus) < 0) return nullptr;
  sd_bus_set_address(bus, address.c_str());
  // As a bus client the connection registers with the bus daemon on start and gets a unique name,
  // which taking a well-known name and sending signals need.
  sd_bus_set_bus_client(bus, 1);
  if (sd_bus_start(bus) < 0) return sd_bus_unref(bus);
  return bus;
}

// Plays logind's part on the test bus: owns its name, grants delay locks as
// pipes (a lock is held while its write end is open somewhere) and signals
// PrepareForSleep.
class TestLogind {
 public:
  struct Inhibit {
    std::string what, who, why, mode;
  };

  // Without grantsLocks no Manager object is added, so the monitor's Inhibit call gets an error
  // reply instead of a lock.
  explicit TestLogind(bool grantsLocks) : bus_(connectTo(testBus())) {
    if (!bus_) return;
    if (grantsLocks) sd_bus_add_object_vtable(bus_, nullptr, kPath, kManager, kVtable, this);
    // Flags 0 neither replaces nor queues behind another owner, so ok() is false when the name is
    // already taken on the bus.
    named_ = sd_bus_request_name(bus_, "org.freedesktop.login1", 0) >= 0;
  }
  ~TestLogind() {
    for (int lock : locks) ::close(lock);
    sd_bus_flush_close_unref(bus_);
  }
  bool ok() const { return named_; }

  bool prepareForSleep(bool start) {
    return sd_bus_emit_signal(bus_, kPath, kManager, "PrepareForSleep", "b", start) >= 0 &&
           sd_bus_flush(bus_) >= 0;
  }
  // Serves calls until `count` locks were asked for.
  bool serveUntilLocks(std::size_t count) {
    // sd_bus_process returns 0 when nothing is queued; the loop then waits up to 10 s (the timeout
    // is in microseconds) and gives up if that wait fails or times out. Example: with one Inhibit
    // recorded, serveUntilLocks(2) keeps serving until the monitor's next Inhibit call.
    while (inhibits.size() < count) {
      const int r = sd_bus_process(bus_, nullptr);
      if (r < 0) return false;
      if (r == 0 && sd_bus_wait(bus_, 10'000'000) <= 0) return false;
    }
    // Pushes out the queued Inhibit reply that carries the pipe end.
    return sd_bus_flush(bus_) >= 0;
  }
  // Whether the last lock granted is still held by someone.
  bool lastLockHeld() const {
    // Precondition: at least one lock was granted. With a zero timeout poll returns 0 while some
    // write end is open and nothing was written; once every write end is closed the read end
    // reports hang-up and poll returns 1.
    pollfd p{locks.back(), POLLIN, 0};
    return poll(&p, 1, 0) == 0;
  }

  std::vector<Inhibit> inhibits;
  std::vector<int> locks;  // read ends

 private:
  // Records the call, then answers with the write end of a fresh pipe and keeps the read end in
  // locks. sd-bus duplicates a descriptor it appends, so closing ends[1] after the reply leaves
  // the monitor's copy as the only holder of the lock.
  static int onInhibit(sd_bus_message* call, void* self, sd_bus_error*) {
    auto& logind = *static_cast<TestLogind*>(self);
    const char *what, *who, *why, *mode;
    if (sd_bus_message_read(call, "ssss", &what, &who, &why, &mode) < 0) return -EINVAL;
    logind.inhibits.push_back({what, who, why, mode});
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) < 0) return -errno;
    logind.locks.push_back(ends[0]);
    const int r = sd_bus_reply_method_return(call, "h", ends[1]);
    ::close(ends[1]);
    return r;
  }
  // SD_BUS_VTABLE_UNPRIVILEGED lets any caller on the bus, the monitor included, call Inhibit.
  static constexpr sd_bus_vtable kVtable[] = {
      SD_BUS_VTABLE_START(0),
      SD_BUS_METHOD("Inhibit", "ssss", "h", onInhibit, SD_BUS_VTABLE_UNPRIVILEGED),
      SD_BUS_VTABLE_END};

  sd_bus* bus_ = nullptr;
  bool named_ = false;
};

class LogindPowerMonitorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(testBus().empty()) << "run under scripts/with-xvfb, which gives a session bus";
    ASSERT_TRUE(monitor.ok()) << monitor.error();
  }

  // Built before SetUp from the same address, so a monitor that failed to connect is reported by
  // SetUp with its error text.
  LogindPowerMonitor monitor{testBus()};
  std::vector<WParam> events;
};

TEST_F(LogindPowerMonitorTest, SleepIsHeldBackUntilTheSuspendIsHandled) {
  TestLogind logind(true);
  ASSERT_TRUE(logind.ok());
  bool heldDuringHandler = false;
  // Read inside the callback, so heldDuringHandler shows the lock was still held while the suspend
  // was handled; the check after pumping shows it released afterwards.
  ASSERT_TRUE(monitor.watch([&](WParam event) {
    events.push_back(event);
    heldDuringHandler = logind.lastLockHeld();
  }));
  ASSERT_TRUE(logind.serveUntilLocks(1));
  EXPECT_EQ(logind.inhibits[0].what, "sleep");
  EXPECT_EQ(logind.inhibits[0].who, "Kelvaro");
  EXPECT_EQ(logind.inhibits[0].mode, "delay");

  ASSERT_TRUE(logind.prepareForSleep(true));
  ASSERT_TRUE(pumpUntil(monitor, [&] { return events.size() == 1; }));
  EXPECT_EQ(events[0], kPowerSuspend);
  EXPECT_TRUE(heldDuringHandler);
  EXPECT_FALSE(logind.lastLockHeld());

  // Awake again: the next sleep is held back too.
  ASSERT_TRUE(logind.prepareForSleep(false));
  ASSERT_TRUE(pumpUntil(monitor, [&] { return events.size() == 2; }));
  EXPECT_EQ(events[1], kPowerResumeSuspend);
  // Resuming makes the monitor ask for a new lock; once that second Inhibit is served, the new
  // lock, last in locks, must be held.
  ASSERT_TRUE(logind.serveUntilLocks(2));
  EXPECT_TRUE(logind.lastLockHeld());
}

TEST_F(LogindPowerMonitorTest, WithoutALockSleepStillArrives) {
  // No Inhibit method here, so the monitor's request for a lock fails, yet watch succeeds and the
  // suspend still reaches the callback.
  TestLogind logind(false);
  ASSERT_TRUE(logind.ok());
  ASSERT_TRUE(monitor.watch([&](WParam event) { events.push_back(event); }));
  ASSERT_TRUE(logind.prepareForSleep(true));
  ASSERT_TRUE(pumpUntil(monitor, [&] { return !events.empty(); }));
  EXPECT_EQ(events, std::vector<WParam>{kPowerSuspend});
}

// Any program on the bus can send the signal; only logind's counts.
TEST_F(LogindPowerMonitorTest, TheSignalFromAnyoneButLogindIsIgnored) {
  TestLogind logind(false);
  ASSERT_TRUE(logind.ok());
  ASSERT_TRUE(monitor.watch([&](WParam event) { events.push_back(event); }));
  sd_bus* other = connectTo(testBus());
  ASSERT_NE(other, nullptr);
  // Sent with start true from other's unique name, not from the owner of logind's name, so
  // accepting it would record kPowerSuspend first.
  ASSERT_GE(sd_bus_emit_signal(other, kPath, kManager, "PrepareForSleep", "b", 1), 0);
  // A round trip: the bus has routed the false signal before logind's.
  ASSERT_GE(sd_bus_call_method(other, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                               "org.freedesktop.DBus", "GetId", nullptr, nullptr, ""),
            0);
  // Only this resume, from the connection owning logind's name, may be recorded.
  ASSERT_TRUE(logind.prepareForSleep(false));
  ASSERT_TRUE(pumpUntil(monitor, [&] { return !events.empty(); }));
  EXPECT_EQ(events, std::vector<WParam>{kPowerResumeSuspend});
  sd_bus_flush_close_unref(other);
}

// With no bus the monitor keeps an error naming the address and the errno text, offers no
// descriptor to poll (-1) and refuses to watch.
TEST(LogindPowerMonitorWithoutBusTest, SaysWhyAndRefusesToWatch) {
  LogindPowerMonitor monitor("unix:path=/nonexistent/bus");
  EXPECT_FALSE(monitor.ok());
  EXPECT_EQ(monitor.error(), "cannot connect to the unix:path=/nonexistent/bus: No such file or directory");
  EXPECT_EQ(monitor.fd(), -1);
  EXPECT_FALSE(monitor.watch([](WParam) {}));
}

}  // namespace
