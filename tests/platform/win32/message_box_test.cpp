// Message boxes of user32, the timed one bound by name from the system
// directory's copy.

#include <gtest/gtest.h>
#include <windows.h>

#include "platform/win32/win32_user_interface.h"

namespace {

// Answers the box with this caption by its button, once it is up.
struct Answer {
  const wchar_t* caption;
  int button;
};
Answer answer;

void CALLBACK pressButton(HWND, UINT, UINT_PTR timer, DWORD) {
  if (HWND box = FindWindowW(L"#32770", answer.caption)) {
    KillTimer(nullptr, timer);
    PostMessageW(box, WM_COMMAND, MAKEWPARAM(answer.button, BN_CLICKED), 0);
  }
}

TEST(Win32UserInterfaceTest, ABoxWithAChineseCaptionReturnsTheButtonPressed) {
  Win32UserInterface ui;
  answer = {L"警告", IDNO};
  SetTimer(nullptr, 0, 20, pressButton);
  EXPECT_EQ(ui.messageBox(0, "安装Kelvaro 驱动失败!", "警告", MessageBoxKind::YesNo), MessageBoxAnswer::No);
  answer = {L"错误", IDOK};
  SetTimer(nullptr, 0, 20, pressButton);
  EXPECT_EQ(ui.messageBox(0, "间隔时间应该在15s - 600s之间!", "错误", MessageBoxKind::Ok), MessageBoxAnswer::Ok);
}

TEST(Win32UserInterfaceTest, TheTimedBoxIsBoundFromUser32AndClosesByItself) {
  Win32UserInterface ui;
  EXPECT_EQ(ui.bindTimedMessageBox("user32.dll", "NoSuchEntry"), nullptr);
  EXPECT_EQ(ui.bindTimedMessageBox("kelvaro-no-such-library.dll", "MessageBoxTimeoutW"), nullptr);
  TimedMessageBox* box = ui.bindTimedMessageBox("user32.dll", "MessageBoxTimeoutW");
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(ui.bindTimedMessageBox("user32.dll", "MessageBoxTimeoutW"), box) << "bound once";
  EXPECT_EQ(box->show(0, "无法向Kelvaro发送数据", "警告", MessageBoxKind::Ok, 100), MessageBoxAnswer::TimedOut);
}

}  // namespace
