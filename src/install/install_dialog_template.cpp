/*
 * Builds the install dialog's template once, as a function-local static, and returns a reference
 * that stays valid for the program's life; OVInstallDlg::OnInitDialog replaces the notice label's
 * placeholder text and the button captions.
 */
#include "install/install_dialog_template.h"

#include "platform/window_messages.h"

const DialogTemplate& InstallDialogTemplate() {
  static const DialogTemplate dialog{
      IDD_INSTALL,
      "Installing",
      "MS Shell Dlg",
      8,
      309,
      178,
      false,
      {
          {kIdOk, ControlKind::PushButton, "Cancel", 233, 157, 50, 14},
          {IDC_INSTALL_NOTICE, ControlKind::Label, "static", 33, 41, 236, 33},
          {IDC_INSTALL_NEXT, ControlKind::PushButton, "Next", 168, 157, 50, 14},
      },
      IDB_INSTALL_BACKGROUND,
  };
  return dialog;
}
