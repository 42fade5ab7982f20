// The tray icon at a tray host of the test's own (an XEmbed tray: the owner of
// the screen's tray selection), and the popup menu.

#include <QAction>
#include <QContextMenuEvent>
#include <QApplication>
#include <QMenu>
#include <QSystemTrayIcon>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <algorithm>
#include <cstring>
#include <memory>

#include "app/veldspan_dialog_template.h"
#include "app/veldspan_resources.h"
#include "platform/x11/qt_window_system.h"
#include "platform/x11/xcb_connection.h"
#include "qt_test_support.h"

namespace {

// The callback message for tray clicks. The tests expect its wParam to be the icon id and its
// lParam the mouse message.
constexpr MessageId kTrayMessage = kMsgUser + 1;
// The dock-request opcode of the system tray protocol, compared with data32[1] of the opcode
// client message.
constexpr std::uint32_t kRequestDock = 0;

// only_if_exists is 0, so the atom is created if it is absent. A failed request yields
// XCB_ATOM_NONE, and the reply is released with std::free.
xcb_atom_t atom(xcb_connection_t* c, const char* name) {
  xcb_intern_atom_reply_t* r = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, std::strlen(name), name), nullptr);
  const xcb_atom_t a = r ? r->atom : xcb_atom_t{XCB_ATOM_NONE};
  std::free(r);
  return a;
}

// Owns _NET_SYSTEM_TRAY_S0, announces itself as the tray protocol asks, and
// records the icons that ask to be docked.
class TrayHost {
 public:
  // The 1x1 window has to exist before it can own the tray selection. The MANAGER client message
  // then goes to the root window with the structure-notify mask, carrying the time, the selection
  // atom and the owner window in data32. The flush sends all of this before the test waits for
  // trayAvailable.
  TrayHost() {
    xcb_connection_t* c = x_.get();
    window_ = xcb_generate_id(c);
    xcb_create_window(c, XCB_COPY_FROM_PARENT, window_, x_.root(), 0, 0, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, 0, nullptr);
    const xcb_atom_t selection = atom(c, "_NET_SYSTEM_TRAY_S0");
    xcb_set_selection_owner(c, window_, selection, XCB_CURRENT_TIME);
    xcb_client_message_event_t manager{};
    manager.response_type = XCB_CLIENT_MESSAGE;
    manager.format = 32;
    manager.window = x_.root();
    manager.type = atom(c, "MANAGER");
    manager.data.data32[0] = XCB_CURRENT_TIME;
    manager.data.data32[1] = selection;
    manager.data.data32[2] = window_;
    xcb_send_event(c, 0, x_.root(), XCB_EVENT_MASK_STRUCTURE_NOTIFY, reinterpret_cast<const char*>(&manager));
    xcb_flush(c);
    opcode_ = atom(c, "_NET_SYSTEM_TRAY_OPCODE");
  }

  // The windows that asked to be docked so far.
  const std::vector<xcb_window_t>& docked() {
    // Drains events without blocking, so each call adds only the dock requests that arrived since
    // the last call and returns the accumulated list. The high bit of response_type, set on events
    // sent by other clients, is masked off so that those events match too. data32[2] is the window
    // asking to be docked.
    while (xcb_generic_event_t* e = xcb_poll_for_event(x_.get())) {
      if ((e->response_type & 0x7F) == XCB_CLIENT_MESSAGE) {
        const auto* m = reinterpret_cast<const xcb_client_message_event_t*>(e);
        if (m->type == opcode_ && m->data.data32[1] == kRequestDock) docked_.push_back(m->data.data32[2]);
      }
      std::free(e);
    }
    return docked_;
  }

 private:
  XcbConnection x_;
  xcb_window_t window_ = 0;
  xcb_atom_t opcode_ = 0;
  std::vector<xcb_window_t> docked_;
};

// Finds the icon's widget among the top-level widgets by its class name, because QSystemTrayIcon
// does not expose one. Returns null when there is none.
QWidget* trayIconWidget() {
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (std::strcmp(w->metaObject()->className(), "QSystemTrayIconSys") == 0) return w;
  }
  return nullptr;
}

class QtTrayTest : public ::testing::Test {
 protected:
  // Built on every call from procedure.window, which is set by the init message while owner is
  // created. It is therefore meaningful only once the fixture is fully constructed.
  TrayIcon icon() const {
    return {procedure.window, IDR_MAINFRAME, TrayIcon::kFlagMessage | TrayIcon::kFlagIcon | TrayIcon::kFlagTip,
            kTrayMessage, IDR_MAINFRAME, "Kelvaro 托盘"};
  }

  // Members are initialised in declaration order: the fakes exist before windows takes them, and
  // procedure exists before createModeless uses it for owner.
  FakeRawInput input;
  FakeDeviceMonitor devices;
  FakePowerMonitor power;
  QtWindowSystem windows{input, devices, power};
  RecordingProcedure procedure;
  WindowHandle owner = windows.createModeless(VeldspanDialogTemplate(), 0, procedure);
};

TEST_F(QtTrayTest, WithoutTrayHostTheIconIsNotShown) {
  EXPECT_FALSE(windows.trayAvailable());
  EXPECT_FALSE(windows.addTrayIcon(icon()));
  // A failed add still keeps the icon for later, so the first delete finds it and the second finds
  // nothing.
  EXPECT_FALSE(windows.addTrayIcon(icon()));  // kept for a host to come
  EXPECT_TRUE(windows.deleteTrayIcon(icon()));
  EXPECT_FALSE(windows.deleteTrayIcon(icon()));
}

// The menu is reached all the same: the window's own right click opens it.
TEST_F(QtTrayTest, WithoutTrayHostARightClickInTheWindowIsOneOnTheIcon) {
  QWidget* window = QWidget::find(static_cast<WId>(owner));
  ASSERT_NE(window, nullptr);
  // Delivers the context-menu event synchronously. The click before addTrayIcon must not count as
  // an icon click.
  auto rightClick = [window] {
    QContextMenuEvent click(QContextMenuEvent::Mouse, QPoint(5, 5));
    QApplication::sendEvent(window, &click);
  };
  rightClick();
  windows.addTrayIcon(icon());
  rightClick();
  // Exactly one tray message with the icon id: only the click made after the icon was added is
  // expected to produce one.
  ASSERT_TRUE(waitFor([&] { return procedure.count(kTrayMessage, IDR_MAINFRAME) == 1; }));
  // The wait above guarantees a tray message is recorded, so heard is not end().
  const auto heard = std::find_if(procedure.messages.begin(), procedure.messages.end(),
                                  [](const Recorded& r) { return r.message == kTrayMessage; });
  EXPECT_EQ(heard->lParam, kMsgRButtonUp);

  TrayHost host;
  ASSERT_TRUE(waitFor([this] { return windows.trayAvailable(); }));
  // Once a host owns the selection, a right click in the window no longer stands for the icon. A 1
  // ms timer with id 5 marks the queue: once its tick arrives, any tray message from the click
  // would already have been recorded.
  rightClick();
  windows.setTimer(owner, 5, 1);
  ASSERT_TRUE(waitFor([&] { return procedure.count(kMsgTimer, 5) > 0; }));
  EXPECT_EQ(procedure.count(kTrayMessage), 1) << "with a tray, the icon has the menu";
}

// Docked at the host, clicked by the user, docked again at a new host.
TEST_F(QtTrayTest, IconDocksAtTheHostAndItsClicksReachTheOwner) {
  auto host = std::make_unique<TrayHost>();
  ASSERT_TRUE(waitFor([this] { return windows.trayAvailable(); }));
  ASSERT_TRUE(windows.addTrayIcon(icon()));
  // Adding the same icon again while it is shown fails.
  EXPECT_FALSE(windows.addTrayIcon(icon()));
  ASSERT_TRUE(waitFor([&] { return host->docked().size() == 1; }));

  QWidget* tray = trayIconWidget();
  ASSERT_NE(tray, nullptr);
  EXPECT_EQ(tray->toolTip().toStdString(), "Kelvaro 托盘");
  // A double click followed by a right click. The test only requires a double-click message
  // somewhere and the right-button message last, because a double click can produce other button
  // messages as well.
  QTest::mouseDClick(tray, Qt::LeftButton);
  QTest::mouseClick(tray, Qt::RightButton);
  ASSERT_TRUE(waitFor([&] { return procedure.count(kTrayMessage, IDR_MAINFRAME) >= 2; }));
  std::vector<LParam> mouse;
  for (const Recorded& r : procedure.messages) {
    if (r.message == kTrayMessage) mouse.push_back(r.lParam);
  }
  EXPECT_NE(std::find(mouse.begin(), mouse.end(), kMsgLButtonDblClk), mouse.end());
  EXPECT_EQ(mouse.back(), kMsgRButtonUp);

  // Destroying the host gives up the selection. The icon must then dock at the new owner without
  // another addTrayIcon.
  host.reset();
  host = std::make_unique<TrayHost>();
  EXPECT_TRUE(waitFor([&] { return !host->docked().empty(); })) << host->docked().size();
  EXPECT_TRUE(windows.deleteTrayIcon(icon()));
}

// The choice reaches the owner as a command after the menu has closed; a
// dismissed menu is no command.
TEST_F(QtTrayTest, PopupMenuChoiceIsACommandAfterTheMenuCloses) {
  // Each entry is a command id, a text and a checked flag; only the first entry is checked.
  const PopupMenu menu{{1032, "镜像   800*600", true}, {1036, "设置", false}, {1029, "退出", false}};
  std::vector<std::string> shown;
  bool firstChecked = false;
  // trackPopupMenu returns only once the menu closes, so the user's input is scripted from a
  // zero-delay timer that fires inside the menu's own loop. The two Down presses select the second
  // entry, command 1036.
  QTimer::singleShot(0, [&] {
    auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (!popup) return;
    for (QAction* a : popup->actions()) shown.push_back(a->text().toStdString());
    firstChecked = popup->actions().front()->isChecked();
    QTest::keyClick(popup, Qt::Key_Down);
    QTest::keyClick(popup, Qt::Key_Down);
    QTest::keyClick(popup, Qt::Key_Return);
  });
  windows.trackPopupMenu(menu, 100, 100, owner);
  EXPECT_EQ(shown, (std::vector<std::string>{"镜像   800*600", "设置", "退出"}));
  EXPECT_TRUE(firstChecked);
  // No command is delivered by the time the menu returns; it arrives later through the event loop.
  EXPECT_EQ(procedure.count(kMsgCommand), 0);
  ASSERT_TRUE(waitFor([&] { return procedure.count(kMsgCommand) == 1; }));
  EXPECT_EQ(procedure.commands().front(), std::make_pair(1036, 0));

  // Escape dismisses the second menu without a choice.
  QTimer::singleShot(0, [] {
    if (QWidget* popup = QApplication::activePopupWidget()) QTest::keyClick(popup, Qt::Key_Escape);
  });
  windows.trackPopupMenu(menu, 100, 100, owner);
  const std::size_t heard = procedure.messages.size();
  // The timer marker again: messages do arrive after this menu closes, yet the command count stays
  // at one.
  windows.setTimer(owner, 5, 1);
  ASSERT_TRUE(waitFor([&] { return procedure.count(kMsgTimer, 5) > 0; }));
  EXPECT_EQ(procedure.count(kMsgCommand), 1);
  EXPECT_GT(procedure.messages.size(), heard);
}

}  // namespace
