// Message boxes from any thread, and the timed box that closes itself on the
// platform clock.

#include <QAbstractButton>
#include <QApplication>
#include <QEventLoop>
#include <QMessageBox>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <utility>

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

// Sees what reaches the UI thread: a call posted to it (`onCall` runs just
// before the call is delivered) and any box shown, which it records and
// closes at once.
class UiThreadWatch : public QObject {
 public:
  explicit UiThreadWatch(std::function<void()> onCall) : onCall_(std::move(onCall)) {
    QApplication::instance()->installEventFilter(this);
  }
  ~UiThreadWatch() override { QApplication::instance()->removeEventFilter(this); }
  bool boxShown = false;

 protected:
  bool eventFilter(QObject* target, QEvent* event) override {
    if (event->type() == QEvent::MetaCall && target == QApplication::instance() && onCall_) {
      std::exchange(onCall_, nullptr)();
    } else if (auto* box = qobject_cast<QMessageBox*>(target); box && event->type() == QEvent::Show) {
      boxShown = true;
      QTimer::singleShot(0, box, [box] { box->done(QMessageBox::Ok); });
    }
    return false;
  }

 private:
  std::function<void()> onCall_;
};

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

// The UI thread closes with a worker's box already posted to it, as the exit
// leaves its loop with the worker's call still queued: the call, delivered
// late, shows nothing and the worker is let go as if nobody answered.
TEST_F(QtUserInterfaceTest, BoxPostedBeforeTheUiClosesIsNotShown) {
  TimedMessageBox* timed = ui.bindTimedMessageBox("user32.dll", "MessageBoxTimeoutW");
  ASSERT_NE(timed, nullptr);
  QEventLoop loop;
  UiThreadWatch watch([&] {
    ui.close();
    loop.quit();
  });
  std::atomic<MessageBoxAnswer> answer{MessageBoxAnswer::Ok};
  std::thread worker([&] { answer = timed->show(0, "不能捕获屏幕图像!", "警告", MessageBoxKind::Ok, 4000); });
  loop.exec();
  worker.join();
  EXPECT_EQ(answer.load(), MessageBoxAnswer::TimedOut);
  EXPECT_FALSE(watch.boxShown);
}

// Closed, the UI thread shows no box for another thread; each kind answers as
// a box closed without a choice. Its own boxes still show.
TEST_F(QtUserInterfaceTest, BoxAskedForAfterTheUiClosedAnswersUnanswered) {
  ui.close();
  UiThreadWatch watch(nullptr);
  const struct {
    MessageBoxKind kind;
    MessageBoxAnswer answer;
  } cases[] = {
      {MessageBoxKind::Ok, MessageBoxAnswer::Ok},
      {MessageBoxKind::OkCancel, MessageBoxAnswer::Cancel},
      {MessageBoxKind::YesNo, MessageBoxAnswer::No},
  };
  for (const auto& c : cases) {
    MessageBoxAnswer answer = MessageBoxAnswer::TimedOut;
    std::thread([&] { answer = ui.messageBox(0, "不能发送图像到Kelvaro!", "警告", c.kind); }).join();
    EXPECT_EQ(answer, c.answer);
  }
  EXPECT_FALSE(watch.boxShown);
  ui.messageBox(0, "无法打开设备", "警告", MessageBoxKind::Ok);
  EXPECT_TRUE(watch.boxShown);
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
