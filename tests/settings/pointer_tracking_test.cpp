// Automatic pointer tracking on a real thread: a fast move presses Ctrl for
// the ring, a slow one does not, and unchecking the box ends the thread.

#include <gmock/gmock.h>

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

#include "platform/posix/posix_threads.h"
#include "settings/advanced_setting_dlg.h"
#include "settings/advanced_setting_template.h"
#include "settings/dialog_fixture.h"

namespace {

// The test thread's sleeps pass at once; another thread's sleep waits until
// the test lets it go, so the tracker samples exactly when the test says.
class StepClock : public Clock {
 public:
  void sleepMs(std::uint32_t) override {
    if (std::this_thread::get_id() == owner_) return;
    std::unique_lock lock(mutex_);
    ++sleeping_;
    changed_.notify_all();
    changed_.wait(lock, [&] { return permits_ > 0 || free_; });
    if (!free_) --permits_;
    --sleeping_;
  }
  bool waitMs(std::uint32_t ms, WakeEvent&) override {
    sleepMs(ms);
    return false;
  }
  std::uint64_t monotonicMs() override { return 0; }
  LocalTime localTime() override { return {}; }

  // Waits until the other thread sleeps.
  void awaitSleeper() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return sleeping_ > 0 && permits_ == 0; });
  }
  // Ends one sleep and waits for the next.
  void step() {
    {
      std::lock_guard lock(mutex_);
      ++permits_;
    }
    changed_.notify_all();
    awaitSleeper();
  }
  // No sleep waits from now on.
  void release() {
    {
      std::lock_guard lock(mutex_);
      free_ = true;
    }
    changed_.notify_all();
  }

 private:
  const std::thread::id owner_ = std::this_thread::get_id();
  std::mutex mutex_;
  std::condition_variable changed_;
  int sleeping_ = 0;
  int permits_ = 0;
  bool free_ = false;
};

class PointerTrackingTest : public DialogTest {
 protected:
  PointerTrackingTest() {
    platform().clock = &clock;
    platform().threads = &threads;
  }
  ~PointerTrackingTest() override { clock.release(); }

  void click(int id) {
    ASSERT_TRUE(windows().click(dlg.window(), id));
    windows().runUntilIdle();
  }

  StepClock clock;
  PosixThreads threads;
  OVAdvancedSettingDlg dlg;
};

using Key = SimSyntheticInput::Key;

TEST_F(PointerTrackingTest, AFastMovePressesCtrlAndUncheckingEndsTheThread) {
  s.sim.screen.setCursorPosition(500, 500);
  dlg.Show(0);
  click(IDC_MOUSE_TRACK_AUTO);
  clock.awaitSleeper();

  s.sim.screen.setCursorPosition(599, 549);  // 99 across, 49 down: slow
  clock.step();
  EXPECT_TRUE(s.sim.input.keys().empty());

  s.sim.screen.setCursorPosition(599, 499);  // 50 up
  clock.step();
  EXPECT_THAT(s.sim.input.keys(), ::testing::ElementsAre(Key{kVkControl, false}, Key{kVkControl, true}));
  EXPECT_TRUE(s.logged(" Error: MyThreadProc:" + std::string(102, '8') + "\n"));

  clock.release();
  click(IDC_MOUSE_TRACK_AUTO);  // returns only once the thread has ended
  EXPECT_EQ(session().mouseTrackThread, 0u);
  EXPECT_EQ(s.sim.input.keys().size(), 2u);
}

}  // namespace
