// Message boxes from any thread, and the timed box that closes itself on the
// platform clock.

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

#include "platform/x11/qt_user_interface.h"
#include "qt_test_support.h"

namespace {

// Time that moves only when the test moves it.
class ManualClock : public Clock {
 public:
  void sleepMs(std::uint32_t ms) override { now += ms; }
  bool waitMs(std::uint32_t ms, WakeEvent&) override {
    now += ms;
    return false;
  }
  std::uint64_t monotonicMs() override { return now; }
  LocalTime localTime() override { return {}; }
  std::atomic<std::uint64_t> now{1000};
};

QMessageBox* openBox() { return qobject_cast<QMessageBox*>(QApplication::activeModalWidget()); }

class QtUserInterfaceTest : public ::testing::Test {
 protected:
  ManualClock clock;
  QtUserInterface ui{clock};
};

// The worker asks; the box shows on the UI thread with its texts intact and
// the worker gets the user's answer.
TEST_F(QtUserInterfaceTest, BoxFromAWorkerThreadIsAnswered) {
  std::atomic<MessageBoxAnswer> answer{MessageBoxAnswer::TimedOut};
  std::atomic<bool> done{false};
  std::thread worker([&] {
    answer = ui.messageBox(0, "安装Kelvaro 驱动失败!", "警告", MessageBoxKind::YesNo);
    done = true;
  });
  // The box runs its own loop inside ours: the user answers from there.
  std::string text;
  std::string caption;
  QTimer user;
  QObject::connect(&user, &QTimer::timeout, [&] {
    QMessageBox* box = openBox();
    if (!box) return;
    user.stop();
    text = box->text().toStdString();
    caption = box->windowTitle().toStdString();
    box->button(QMessageBox::No)->click();
  });
  user.start(1);
  EXPECT_TRUE(waitFor([&] { return done.load(); }));
  worker.join();
  EXPECT_EQ(answer.load(), MessageBoxAnswer::No);
  EXPECT_EQ(text, "安装Kelvaro 驱动失败!");
  EXPECT_EQ(caption, "警告");
}

TEST_F(QtUserInterfaceTest, BoxOnTheUiThreadRunsItsOwnLoop) {
  const struct {
    MessageBoxKind kind;
    QMessageBox::StandardButton press;
    MessageBoxAnswer answer;
  } cases[] = {
      {MessageBoxKind::Ok, QMessageBox::Ok, MessageBoxAnswer::Ok},
      {MessageBoxKind::OkCancel, QMessageBox::Cancel, MessageBoxAnswer::Cancel},
      {MessageBoxKind::YesNo, QMessageBox::Yes, MessageBoxAnswer::Yes},
  };
  for (const auto& c : cases) {
    QTimer::singleShot(0, [&] {
      if (QMessageBox* box = openBox()) box->button(c.press)->click();
    });
    EXPECT_EQ(ui.messageBox(0, "间隔时间应该在15s - 600s之间!", "错误", c.kind), c.answer);
  }
}

TEST_F(QtUserInterfaceTest, TimedBoxIsOursForTheEntryTheProgramBinds) {
  EXPECT_NE(ui.bindTimedMessageBox("user32.dll", "MessageBoxTimeoutW"), nullptr);
  EXPECT_EQ(ui.bindTimedMessageBox("user32.dll", "MessageBoxW"), nullptr);
  EXPECT_EQ(ui.bindTimedMessageBox("libX11.so.6", "MessageBoxTimeoutW"), nullptr);
}

// The box outlasts its time on the wall while the platform clock stands
// still, and closes by itself once the clock has passed it.
TEST_F(QtUserInterfaceTest, TimedBoxClosesItselfOnThePlatformClock) {
  TimedMessageBox* timed = ui.bindTimedMessageBox("user32.dll", "MessageBoxTimeoutW");
  ASSERT_NE(timed, nullptr);
  bool openWhileClockStill = false;
  QTimer ticks;
  int count = 0;
  QObject::connect(&ticks, &QTimer::timeout, [&] {
    if (++count < 50) return;
    ticks.stop();
    openWhileClockStill = openBox() != nullptr;
    clock.now += 10;
  });
  ticks.start(1);
  EXPECT_EQ(timed->show(0, "无法打开设备", "警告", MessageBoxKind::Ok, 10), MessageBoxAnswer::TimedOut);
  EXPECT_TRUE(openWhileClockStill);
  EXPECT_GE(count, 50);
}

}  // namespace
