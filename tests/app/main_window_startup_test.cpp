/*
 * Checks the main window's start-up. Covered are: no panel, a panel with a saved mode, which
 * mirror buttons are enabled, the install paths when the marker is missing, and the minimised
 * icon. Removing installFlag before DoModal sends start-up through the install dialog.
 * answerInstallDialog drives that dialog with calls that run once its loop is going. A DoModal
 * result of kEventsExhausted means the window stayed open; kIdCancel means start-up ended the
 * program.
 */
#include "app/bootup_image.h"
#include "app/transfer_worker.h"
#include "app/veldspan_resources.h"
#include "install/install_dialog_template.h"
#include "install/installation.h"
#include "main_window_fixture.h"

using ::testing::ElementsAre;

namespace {

using StartUpTest = MainWindowTest;

// Without a panel both image uploads fail and transfer is not started, yet the worker thread is
// started and the window shown.
TEST_F(StartUpTest, WithoutAPanelTheImagesFailTheWorkerWaitsAndTheWindowAppears) {
  saveParameters(kSavedExtension800);
  startUp();

  const SessionState& s = session();
  EXPECT_TRUE(logged("CVeldspanDlg::OnInitDialog:Cannot open kelvaro."));
  EXPECT_TRUE(logged("CVeldspanDlg::OnInitDialog:Cannot send bootup image(StartImg) to kelvaro."));
  EXPECT_TRUE(logged("CVeldspanDlg::OnInitDialog:Cannot send bootup image(CloseImg) to kelvaro."));
  EXPECT_EQ(s.transferState, kTransferNotStarted);
  EXPECT_EQ(dlg.SEND_START, 0);
  EXPECT_EQ(s.cap_mode, kCapNone);
  EXPECT_EQ(s.restoreFailed, 0);
  EXPECT_TRUE(sim.windows.isVisible(dlg.window())) << "the platform shows it after start-up";
  ASSERT_EQ(sim.windows.trayIcons().size(), 1u);
  EXPECT_EQ(sim.windows.trayIcons()[0].tip, "Kelvaro");
  EXPECT_EQ(sim.threads.started(), 1u);

  sim.clock.clearSleeps();
  // A direct pass with nothing to do only sleeps 1000 ms.
  EXPECT_TRUE(TransferPass(dlg.window()));
  EXPECT_THAT(sim.clock.sleeps(), ElementsAre(1000u)) << "the worker's first pass only waits";
}

TEST_F(StartUpTest, WithAPanelTheSavedModeIsAppliedAndFramesAreAsked) {
  panelsim::plug();
  saveParameters(kSavedMirror800);
  startUp();

  const SessionState& s = session();
  EXPECT_EQ(s.cap_mode, kCapPrimary);
  EXPECT_EQ(s.disp_mode, 1);
  EXPECT_EQ(s.transferState, kTransferRun);
  EXPECT_EQ(primary().width, 800);
  EXPECT_EQ(dlg.SEND_START, 1);
  // intervalChanged is left set, so the first clear-blur tick re-arms the timer with the saved
  // interval.
  EXPECT_EQ(s.intervalChanged, 1);
  EXPECT_EQ(s.mainScreenModeSaved, 1);
  // The primary's original 1920-wide, 32-bit mode is recorded before it is switched to 800.
  EXPECT_EQ(s.mainScreenOrigMode.pelsWidth, 1920u);
  EXPECT_EQ(s.mainScreenOrigMode.bitsPerPel, 32u);
  // Start picture stored and shown, close picture stored: 1-bit uploads and
  // the show command, only to the two image slots.
  EXPECT_EQ(panelsim::transcript(0).back().address, panel::closeImageAddr + 3 * panel::kBandStride);
  EXPECT_EQ(panelsim::shownCount(0), 1);
  EXPECT_TRUE(slept(1000));
  EXPECT_TRUE(sim.windows.hotKeyRegistered(dlg.window(), HOTKEY_CLEAR_BLUR));
  EXPECT_EQ(sim.windows.timerPeriod(dlg.window(), TIMER_MOUSE), 100u);
  EXPECT_EQ(sim.windows.timerPeriod(dlg.window(), TIMER_CLEAR_BLUR), 15000u);
  EXPECT_EQ(sim.windows.hooksInstalled(), 2u);
  EXPECT_THAT(sim.windows.deviceNotifications(dlg.window()),
              ElementsAre(InterfaceClass{0xA5DCBF10, 0x6530, 0x11D2,
                                         {0x90, 0x1F, 0x00, 0xC0, 0x4F, 0xB9, 0x51, 0xED}}));
  EXPECT_THAT(sim.ui.timedBoxLookups(), ElementsAre("user32.dll!MessageBoxTimeoutW"));
}

// The primary lacks 1600x1200, so only that mirror button is disabled; the extension buttons do
// not depend on the primary's modes.
TEST_F(StartUpTest, TheWindowOffersTheMirrorButtonsOnlyForSizesTheDisplayHas) {
  sim.displays.primary().modes = SimDisplays::modeList({{800, 600}, {1920, 1080}});
  startUp();
  const DialogTemplate* t = sim.windows.windowTemplate(dlg.window());
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->caption, "Kelvaro Driver V3.3.5");
  EXPECT_EQ(sim.windows.windowIcon(dlg.window()), IDR_MAINFRAME);
  EXPECT_EQ(sim.windows.control(dlg.window(), IDC_WELCOME)->text(), "欢迎使用Kelvaro，请选择分辨率：");
  EXPECT_TRUE(sim.windows.control(dlg.window(), IDC_MIRROR_800X600)->enabled());
  EXPECT_FALSE(sim.windows.control(dlg.window(), IDC_MIRROR_1600X1200)->enabled());
  for (int id : {IDC_EXTEND_800X600, IDC_EXTEND_600X800, IDC_EXTEND_1600X1200, IDC_EXTEND_1200X1600}) {
    EXPECT_TRUE(sim.windows.control(dlg.window(), id)->enabled()) << id;
  }
  EXPECT_EQ(sim.windows.control(dlg.window(), IDC_EXTEND_1200X1600)->text(), "扩展 1200*1600");
}

// The install dialog's "取消" or "下一步", then its "确定".
void answerInstallDialog(SimWindowSystem& windows, bool install) {
  // The call runs inside the install dialog's loop. It clicks Next when installing, then posts OK
  // as a separate call so OK runs after the Next click is handled.
  windows.post(SimWindowSystem::Call{[&windows, install] {
    const WindowHandle dialog = windows.findWindow(IDD_INSTALL);
    ASSERT_NE(dialog, 0u) << "the install dialog runs";
    if (install) {
      ASSERT_TRUE(windows.click(dialog, IDC_INSTALL_NEXT));
    }
    windows.post(SimWindowSystem::Call{[&windows, dialog] { ASSERT_TRUE(windows.click(dialog, kIdOk)); }});
  }});
}

// A cancelled install shows one warning box and ends; the panel is never opened, no thread starts
// and no tray icon is added.
TEST_F(StartUpTest, WithoutTheInstallationMarkerACancelledInstallEndsAfterTheFailureMessage) {
  panelsim::plug();
  std::remove(path("installFlag").c_str());
  answerInstallDialog(sim.windows, false);
  EXPECT_EQ(dlg.DoModal(), kIdCancel);

  const auto boxes = sim.ui.boxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, "安装Kelvaro 驱动失败!");
  EXPECT_EQ(boxes[0].caption, "警告");
  EXPECT_TRUE(panelsim::transcript(0).empty()) << "the panel is not opened";
  EXPECT_EQ(sim.threads.started(), 0u);
  EXPECT_TRUE(sim.windows.trayIcons().empty());
}

TEST_F(StartUpTest, AnInstallationAtTheFirstStartLeavesTheMarkerAndEndsTheProgram) {
  std::remove(path("installFlag").c_str());
  // A minimal setup file is written beside the executable, and the mirror display device is
  // removed before the dialog runs.
  std::ofstream(path("Veldspan.inf")) << "[Version]\nClass = Display\n"
                                         "ClassGuid = {4D36E968-E325-11CE-BFC1-08002BE10318}\n"
                                         "[Manufacturer]\n%Mfg% = Models\n"
                                         "[Models]\n%Desc% = Install, Veldspan\n";
  sim.displays.removeDevice(SimDisplays::kMirrorName);
  answerInstallDialog(sim.windows, true);
  // The install ends the program without a box and writes the marker.
  EXPECT_EQ(dlg.DoModal(), kIdCancel);

  EXPECT_TRUE(sim.ui.boxes().empty());
  EXPECT_TRUE(std::ifstream(path("installFlag")).good());
  EXPECT_EQ(sim.threads.started(), 0u) << "the installation takes effect at the next start";
}

// Linux: no driver, nothing to restart; the panel that opened is used at once.
TEST_F(StartUpTest, AFirstStartWhoseAccessCheckPassesGoesOnIntoTheMainWindow) {
  panelsim::plug();
  std::remove(path("installFlag").c_str());
  // Sets OV_checkPanelAccess as the install routine and puts nullptr back when the scope ends,
  // even if an assertion returns early.
  struct LinuxCheck {
    LinuxCheck() { SetInstallRoutine(OV_checkPanelAccess); }
    ~LinuxCheck() { SetInstallRoutine(nullptr); }
  } check;
  answerInstallDialog(sim.windows, true);
  EXPECT_EQ(dlg.DoModal(), SimWindowSystem::kEventsExhausted) << "the window stays open";

  EXPECT_TRUE(std::ifstream(path("installFlag")).good());
  EXPECT_TRUE(sim.ui.boxes().empty());
  EXPECT_EQ(sim.threads.started(), 1u);
  EXPECT_EQ(sim.windows.trayIcons().size(), 1u);
  EXPECT_EQ(panelsim::shownCount(0), 1) << "the start picture";
  EXPECT_EQ(dlg.SEND_START, 1);
}

// Minimised, the window is its icon: painted centred and shown while dragged.
TEST_F(StartUpTest, TheMinimisedWindowIsPaintedAsItsIconAndDraggedAsIt) {
  startUp();
  const WindowHandle w = dlg.window();
  // The second argument chooses minimised (true) or restored (false).
  sim.windows.minimise(w, false);
  EXPECT_EQ(sim.windows.paintedIcon(w), 0) << "restored, the platform paints it";
  sim.windows.minimise(w, true);
  EXPECT_EQ(sim.windows.paintedIcon(w), IDR_MAINFRAME);
  // The drag-icon query is answered with the handle of the IDR_MAINFRAME icon.
  EXPECT_EQ(sim.windows.sendMessage(w, kMsgQueryDragIcon, 0, 0),
            static_cast<LParam>(SimWindowSystem::iconHandleOf(IDR_MAINFRAME)));
}

}  // namespace
