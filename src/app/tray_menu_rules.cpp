/*
 * Builds the tray popup menu from the current capture and display modes. Mirror items depend on
 * whether the primary display offers their size, extension items on whether extension is possible,
 * and the last three items are always added.
 */
#include "app/tray_menu_rules.h"

#include "app/veldspan_resources.h"

namespace {

constexpr int kMirror = 1;
constexpr int kExtension = 2;
constexpr int kDisp800x600 = 1;
constexpr int kDisp1600x1200 = 3;
// A line that only says something.
constexpr int kNoCommand = 0;

struct ExtensionItem {
  int command;
  int dispMode;
  const char* text;
};
constexpr ExtensionItem kExtensionItems[] = {
    {ID_MENU_EXTEND_800X600, 1, "扩展-800x600"},
    {ID_MENU_EXTEND_600X800, 2, "扩展-600x800"},
    {ID_MENU_EXTEND_1600X1200, 3, "扩展-1600x1200"},
    {ID_MENU_EXTEND_1200X1600, 4, "扩展-1200x1600"},
};

// Checked when mirroring at 800x600; offered unchecked when not mirroring, or when mirroring at
// 1600x1200, and the display offers 800x600; hidden when mirroring at any other size.
void addMirror800x600(const TrayMenuState& s, const ModeAvailable& available, PopupMenu& menu) {
  constexpr const char* kText = "镜像-800x600";
  if (s.capMode == kMirror && s.dispMode == kDisp800x600) {
    // In effect: offered with its check even where the display no longer lists it.
    menu.push_back({ID_MENU_MIRROR_800X600, kText, true});
  } else if ((s.capMode != kMirror || s.dispMode == kDisp1600x1200) && available(800, 600)) {
    menu.push_back({ID_MENU_MIRROR_800X600, kText, false});
  }
}

// Hidden when mirroring at a size other than 800x600 or 1600x1200, or when the display lacks
// 1600x1200, even if that mode is in effect; otherwise checked only when in effect.
void addMirror1600x1200(const TrayMenuState& s, const ModeAvailable& available, PopupMenu& menu) {
  const bool otherMirror =
      s.capMode == kMirror && s.dispMode != kDisp800x600 && s.dispMode != kDisp1600x1200;
  if (otherMirror || !available(1600, 1200)) return;
  menu.push_back({ID_MENU_MIRROR_1600X1200, "镜像-1600x1200",
                  s.capMode == kMirror && s.dispMode == kDisp1600x1200});
}

void addExtensions(const TrayMenuState& s, PopupMenu& menu) {
  // An extension mode with a disp_mode outside 1 to 4 drops the whole group.
  if (s.capMode == kExtension && (s.dispMode < 1 || s.dispMode > 4)) return;
  const bool possible = s.extensionUnavailable.empty();
  for (const ExtensionItem& item : kExtensionItems) {
    menu.push_back({item.command, item.text, s.capMode == kExtension && s.dispMode == item.dispMode,
                    possible});
  }
  if (!possible) menu.push_back({kNoCommand, s.extensionUnavailable, false, false});
}

}  // namespace

PopupMenu BuildTrayMenu(const TrayMenuState& state, const ModeAvailable& available) {
  PopupMenu menu;
  addMirror800x600(state, available, menu);
  addMirror1600x1200(state, available, menu);
  addExtensions(state, menu);
  menu.push_back({ID_MENU_MIRROR_CONFIG, "多分辨率(镜像)设置", state.forceMode != 0});
  menu.push_back({ID_MENU_SETTINGS, "设置", false});
  menu.push_back({ID_MENU_EXIT, "退出", false});
  return menu;
}
