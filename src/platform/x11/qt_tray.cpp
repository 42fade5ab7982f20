// The tray icon and its popup menu.

#include <QMenu>
#include <QSystemTrayIcon>

#include "platform/x11/qt_window_system.h"

namespace {

// The mouse message the icon's owner hears for each way of activating it.
MessageId mouseMessage(QSystemTrayIcon::ActivationReason reason) {
  switch (reason) {
    case QSystemTrayIcon::Context:
      return kMsgRButtonUp;
    case QSystemTrayIcon::DoubleClick:
      return kMsgLButtonDblClk;
    case QSystemTrayIcon::Trigger:
      return kMsgLButtonUp;
    default:
      return 0;
  }
}

}  // namespace

bool QtWindowSystem::addTrayIcon(const TrayIcon& icon) {
  ShownTrayIcon& shown = trayIcons_[{icon.owner, icon.id}];
  if (shown.icon) return false;
  shown.record = icon;
  shown.icon = std::make_unique<QSystemTrayIcon>();
  QSystemTrayIcon* tray = shown.icon.get();
  if (icon.flags & TrayIcon::kFlagIcon) tray->setIcon(this->icon(icon.iconResource));
  if (icon.flags & TrayIcon::kFlagTip) {
    tray->setToolTip(QString::fromStdString(icon.tip).left(static_cast<int>(TrayIcon::kMaxTip) - 1));
  }
  if (icon.flags & TrayIcon::kFlagMessage) {
    QObject::connect(tray, &QSystemTrayIcon::activated, &context_,
                     [this, icon](QSystemTrayIcon::ActivationReason reason) {
                       const MessageId mouse = mouseMessage(reason);
                       if (mouse != 0) postTrayMessage(icon, mouse);
                     });
  }
  tray->show();
  return QSystemTrayIcon::isSystemTrayAvailable();
}

bool QtWindowSystem::deleteTrayIcon(const TrayIcon& icon) { return trayIcons_.erase({icon.owner, icon.id}) == 1; }

bool QtWindowSystem::trayAvailable() { return QSystemTrayIcon::isSystemTrayAvailable(); }

// Posted, as the platform posts them: the owner handles them from its loop.
void QtWindowSystem::postTrayMessage(const TrayIcon& icon, MessageId mouse) {
  QMetaObject::invokeMethod(&context_, [this, icon, mouse] {
    sendMessage(icon.owner, icon.callbackMessage, icon.id, static_cast<LParam>(mouse));
  }, Qt::QueuedConnection);
}

void QtWindowSystem::openTrayMenuFrom(WindowHandle window) {
  if (trayAvailable()) return;
  for (const auto& [key, shown] : trayIcons_) {
    if (key.first == window && (shown.record.flags & TrayIcon::kFlagMessage)) {
      postTrayMessage(shown.record, kMsgRButtonUp);
    }
  }
}

void QtWindowSystem::trackPopupMenu(const PopupMenu& menu, int x, int y, WindowHandle owner) {
  QMenu popup;
  for (const MenuItem& item : menu) {
    QAction* action = popup.addAction(QString::fromStdString(item.text));
    action->setData(item.command);
    action->setCheckable(item.checked);
    action->setChecked(item.checked);
    action->setEnabled(item.enabled);
  }
  const QAction* chosen = popup.exec(logicalPoint(x, y));
  if (!chosen) return;
  const int command = chosen->data().toInt();
  QMetaObject::invokeMethod(&context_, [this, owner, command] {
    sendMessage(owner, kMsgCommand, makeCommand(command, 0), 0);
  }, Qt::QueuedConnection);
}
