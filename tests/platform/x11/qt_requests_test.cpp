// What other processes ask of the Qt window system: a signal to end the
// program, another start to see its window; and the main window that
// minimises where there is no tray.

#include <QApplication>
#include <QMenu>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <thread>

#include "app/veldspan_dialog_template.h"
#include "platform/posix/real_clock.h"
#include "platform/x11/exit_signals.h"
#include "platform/x11/qt_user_interface.h"
#include "platform/x11/qt_window_system.h"
#include "platform/x11/single_instance.h"
#include "qt_test_support.h"
#include "settings/gray_param_template.h"

namespace fs = std::filesystem;

namespace {

// Shared by the request tests: a QtWindowSystem over fake input, device and power monitors, a
// procedure recording every message of the windows it opens, and a user interface for message
// boxes on the real clock.
class QtRequestsTest : public ::testing::Test {
 public:
  // Opens a modeless window, by default the main window with no owner, whose messages go to
  // procedure.
  WindowHandle open(const DialogTemplate& d = VeldspanDialogTemplate(), WindowHandle owner = 0) {
    return windows.createModeless(d, owner, procedure);
  }
  // A WindowHandle is the native window id, so QWidget::find maps it back to the widget, or to
  // null once it is gone.
  static QWidget* widget(WindowHandle window) { return QWidget::find(static_cast<WId>(window)); }

  FakeRawInput input;
  FakeDeviceMonitor devices;
  FakePowerMonitor power;
  QtWindowSystem windows{input, devices, power};
  RecordingProcedure procedure;
  RealClock clock;
  QtUserInterface ui{clock};
};

// One way to put something over the main window; what names the case in failure messages.
struct OpenOverTheWindow {
  const char* what;
  // Opens it over `window` and returns once it has closed.
  std::function<void(QtRequestsTest&, WindowHandle window)> open;
};

class EndRequestTest : public QtRequestsTest, public ::testing::WithParamInterface<OpenOverTheWindow> {};

// The exit runs in the main window's own loop, not inside a box that would
// go on after it.
TEST_P(EndRequestTest, ClosesWhatIsOpenOverTheWindowThenEndsTheSessionOnce) {
  const WindowHandle window = open();
  ExitSignals exitSignals;
  ASSERT_TRUE(exitSignals.ok());
  windows.onRequest(exitSignals, [&] { windows.endSession(); });
  // Fires once the event loop runs, which by then is the nested loop of whatever open started.
  QTimer::singleShot(0, [] { raise(SIGTERM); });
  // Left open, it would hold the test: it is closed, and the test fails.
  bool leftOpen = false;
  QTimer rescue;
  rescue.setSingleShot(true);
  QObject::connect(&rescue, &QTimer::timeout, [&] {
    // A popup menu is looked for before a modal widget, and nothing happens when neither is
    // active, so a case that closed in time leaves leftOpen false.
    QWidget* top = QApplication::activePopupWidget() ? QApplication::activePopupWidget() : QApplication::activeModalWidget();
    if (!top) return;
    leftOpen = true;
    top->close();
  });
  rescue.start(5000);
  GetParam().open(*this, window);
  EXPECT_FALSE(leftOpen) << GetParam().what;
  // Zero right after open returns shows the session end was not delivered inside the nested loop;
  // waitFor then pumps the main loop until it arrives exactly once.
  EXPECT_EQ(procedure.count(kMsgEndSession), 0) << GetParam().what;
  ASSERT_TRUE(waitFor([&] { return procedure.count(kMsgEndSession) == 1; })) << GetParam().what;
  // A second endSession must not send a second EndSession message.
  windows.endSession();
  EXPECT_EQ(procedure.count(kMsgEndSession), 1) << "asked once";
}

const OpenOverTheWindow kOpen[] = {
    {"a question",
     [](QtRequestsTest& t, WindowHandle window) {
       // No is expected, the same answer the close box gives.
       EXPECT_EQ(t.ui.messageBox(window, "确定退出Kelvaro吗?", "警告", MessageBoxKind::YesNo), MessageBoxAnswer::No)
           << "answered as its close box answers";
     }},
    {"the tray menu",
     [](QtRequestsTest& t, WindowHandle window) {
       // One enabled item; dismissing the menu must send the window no command.
       t.windows.trackPopupMenu({{1029, "退出", false}}, 10, 10, window);
       EXPECT_EQ(t.procedure.count(kMsgCommand), 0) << "dismissed, nothing chosen";
     }},
    {"a modal dialog",
     [](QtRequestsTest& t, WindowHandle window) {
       RecordingProcedure dialog;
       // This dialog ends itself only on a Cancel command, so a kIdCancel result shows the request
       // closed it by sending Cancel.
       dialog.answer = [&t](WindowHandle w, MessageId message, WParam wParam, LParam) -> LParam {
         if (message == kMsgCommand && commandId(wParam) == kIdCancel) t.windows.endDialog(w, kIdCancel);
         return 0;
       };
       EXPECT_EQ(t.windows.runModal(GrayParamTemplate(), window, dialog), kIdCancel);
     }},
};

// Cases are named by index, since what holds spaces, which test names cannot contain.
INSTANTIATE_TEST_SUITE_P(Open, EndRequestTest, ::testing::ValuesIn(kOpen),
                         [](const auto& info) { return std::to_string(info.index); });

TEST_F(QtRequestsTest, AnotherStartBringsBackTheMinimisedOrHiddenWindow) {
  // A per-process directory keeps concurrent runs from sharing first-instance state.
  const fs::path dir = fs::temp_directory_path() / ("qt-requests-test-" + std::to_string(getpid()));
  fs::create_directories(dir);
  SingleInstance running(dir, ":7.0");
  ASSERT_TRUE(running.becomeFirst());
  windows.onRequest(running, [&] { windows.presentWindows(); });
  const WindowHandle window = open();
  const WindowHandle owned = open(GrayParamTemplate(), window);

  windows.minimiseWindow(window);
  EXPECT_TRUE(widget(window)->isVisible());
  EXPECT_TRUE(windows.isMinimised(window));
  // Pass 0 finds the window minimised; pass 1 finds it hidden by the showWindow call at the end of
  // pass 0.
  for (int start = 0; start < 2; ++start) {
    bool answered = false;
    // Runs on its own thread because it waits for the answer, while waitFor keeps the main loop
    // serving the request.
    std::thread another([&] { answered = SingleInstance(dir, ":7.0").askFirstToShow(10000); });
    EXPECT_TRUE(waitFor([&] { return widget(window)->isVisible() && !windows.isMinimised(window); }));
    another.join();
    EXPECT_TRUE(answered);
    windows.showWindow(window, false);  // into the tray
  }
  EXPECT_FALSE(widget(owned)->isVisible()) << "an owned window is shown by its owner's program";
  fs::remove_all(dir);
}

TEST_F(QtRequestsTest, TheMainWindowCanBeMinimisedAndAnOwnedWindowIsItsDialog) {
  const WindowHandle window = open();
  const WindowHandle owned = open(GrayParamTemplate(), window);
  // Only the main window is a Qt::Window with a minimise button; an owned window becomes a
  // Qt::Dialog without one.
  EXPECT_EQ(widget(window)->windowType(), Qt::Window);
  EXPECT_TRUE(widget(window)->windowFlags() & Qt::WindowMinimizeButtonHint);
  EXPECT_EQ(widget(owned)->windowType(), Qt::Dialog);
  EXPECT_FALSE(widget(owned)->windowFlags() & Qt::WindowMinimizeButtonHint);
}

}  // namespace
