/*
 * Maps the program's window calls onto Qt dialogs kept in a table keyed by window handle, so each
 * per-window call first looks the handle up and does nothing, or returns zero or false, when the
 * handle is unknown. Timers, hotkeys and device notifications are keyed by their window and are
 * dropped by forget when the dialog's destroyed signal fires. Desktop events arrive from event
 * sources whose descriptors are watched by socket notifiers on the Qt loop and dispatched there.
 * Every connection made here has context_ as its receiver, so destroying this object disconnects
 * them all. Ending the session closes popups and modal widgets one at a time on a timer before the
 * end-session message is broadcast.
 */
#include "platform/x11/qt_window_system.h"

#include <QApplication>
#include <QCursor>
#include <QFile>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QSessionManager>
#include <QSocketNotifier>
#include <QStyle>
#include <QSystemTrayIcon>
#include <QTimer>

#include <xcb/xcb.h>

#include <cstdlib>

#include "platform/x11/qt_dialog.h"

namespace {

// A closed menu, box or dialog ends its own loop when control returns to it;
// the next look comes after that.
constexpr int kCloseRetryMs = 50;
// A window that will not close does not hold up the end for longer than this.
constexpr int kCloseAttempts = 40;

// Our icon and bitmap resources, by the ids the program's resource headers give them.
QString resourcePath(int resource) { return QStringLiteral(":/kelvaro/%1").arg(resource); }

}  // namespace

QtWindowSystem::QtWindowSystem(RawInput& input, DeviceMonitor& devices, PowerMonitor& power)
    : input_(input), devices_(devices), power_(power) {
  // The pictures live in this static library, which the linker would drop unasked.
  Q_INIT_RESOURCE(kelvaro_pictures);
  // The power source's descriptor is watched only when it accepted the handler; each sleep or
  // resume event reaches every open window as kMsgPowerBroadcast with the event in wParam.
  if (power_.watch([this](WParam event) { broadcast(kMsgPowerBroadcast, event); })) watch(power_);
  // The session manager asks us to save our work as the session ends.
  QObject::connect(qApp, &QGuiApplication::commitDataRequest, &context_,
                   [this](QSessionManager&) { broadcast(kMsgEndSession, 1); });
}

QtWindowSystem::~QtWindowSystem() {
  // Windows without an owner; the others go with them.
  std::vector<QtDialog*> open;
  // The list is collected before deleting because each delete fires destroyed, whose handler calls
  // forget and erases from windows_, which would break an iteration over the map itself.
  for (const auto& [handle, dialog] : windows_) {
    if (!dialog->parentWidget()) open.push_back(dialog);
  }
  for (QtDialog* dialog : open) delete dialog;
  // Empty handlers are installed so the sources no longer call back into this object once it is
  // gone.
  input_.watchMouse({});
  input_.watchKeys({});
  power_.watch({});
}

QtDialog* QtWindowSystem::find(WindowHandle window) const {
  auto it = windows_.find(window);
  return it == windows_.end() ? nullptr : it->second;
}

QtDialog* QtWindowSystem::create(const DialogTemplate& dialog, WindowHandle owner,
                                 WindowProcedure& procedure, bool modal) {
  QPixmap background;
  if (dialog.backgroundBitmap) background.load(resourcePath(dialog.backgroundBitmap));
  // An unknown owner gives a null parent, so the dialog becomes a top-level window.
  auto* window = new QtDialog(dialog, find(owner), procedure, modal, std::move(background));
  const WindowHandle handle = window->handle();
  windows_[handle] = window;
  // The handle is captured by value because the dialog is being torn down when destroyed fires, so
  // forget works from the handle alone.
  QObject::connect(window, &QObject::destroyed, &context_, [this, handle] { forget(handle); });
  window->setContextMenuHandler([this, handle] { openTrayMenuFrom(handle); });
  return window;
}

void QtWindowSystem::forget(WindowHandle window) {
  windows_.erase(window);
  // Timers are destroyed with their map entries, which stops them; hotkeys below are ungrabbed
  // first so the key combination is released at the input source.
  std::erase_if(timers_, [window](const auto& t) { return t.first.first == window; });
  for (auto it = hotKeys_.begin(); it != hotKeys_.end();) {
    if (it->first.first == window) {
      input_.ungrabHotKey(it->second.modifiers, it->second.virtualKey);
      it = hotKeys_.erase(it);
    } else {
      ++it;
    }
  }
  std::erase_if(notifications_, [window](const Notification& n) { return n.window == window; });
}

int QtWindowSystem::runModal(const DialogTemplate& dialog, WindowHandle owner, WindowProcedure& procedure) {
  QtDialog* window = create(dialog, owner, procedure, true);
  // The init message goes before the modal loop so the procedure can fill its controls before the
  // dialog runs; deleting the dialog afterwards fires destroyed and with it forget.
  window->send(kMsgInitDialog, 0, 0);
  const int result = window->runModal();
  delete window;
  return result;
}

WindowHandle QtWindowSystem::createModeless(const DialogTemplate& dialog, WindowHandle owner,
                                            WindowProcedure& procedure) {
  QtDialog* window = create(dialog, owner, procedure, false);
  const WindowHandle handle = window->handle();
  window->send(kMsgInitDialog, 0, 0);
  // The init handler may already have destroyed the window, so it is looked up again before being
  // shown; the handle is returned either way.
  if (dialog.visible && find(handle)) window->show();
  return handle;
}

void QtWindowSystem::endDialog(WindowHandle window, int result) {
  if (QtDialog* d = find(window)) d->end(result);
}

DialogControl* QtWindowSystem::control(WindowHandle window, int id) {
  QtDialog* d = find(window);
  return d ? d->control(id) : nullptr;
}

void QtWindowSystem::showWindow(WindowHandle window, bool show) {
  if (QtDialog* d = find(window)) d->setVisible(show);
}

void QtWindowSystem::minimiseWindow(WindowHandle window) {
  if (QtDialog* d = find(window)) d->showMinimized();
}

void QtWindowSystem::setCaption(WindowHandle window, const std::string& caption) {
  if (QtDialog* d = find(window)) d->setWindowTitle(QString::fromStdString(caption));
}

const QIcon& QtWindowSystem::icon(int iconResource) {
  auto it = icons_.find(iconResource);
  if (it == icons_.end()) {
    const QString path = resourcePath(iconResource);
    // Missing resources are cached as null icons, so each path is checked for existence once;
    // std::map keeps references to its values stable, which loadIcon relies on.
    it = icons_.emplace(iconResource, QFile::exists(path) ? QIcon(path) : QIcon()).first;
  }
  return it->second;
}

void QtWindowSystem::setWindowIcon(WindowHandle window, int iconResource) {
  if (QtDialog* d = find(window)) d->setWindowIcon(icon(iconResource));
}

// Only a shown window can take the input focus on X.
void QtWindowSystem::setForegroundWindow(WindowHandle window) {
  QtDialog* d = find(window);
  if (!d || !d->isVisible()) return;
  d->raise();
  d->activateWindow();
}

void QtWindowSystem::redrawWindow(WindowHandle window) {
  if (QtDialog* d = find(window)) d->repaint();
}

void QtWindowSystem::bringToTopWithoutActivation(WindowHandle window) {
  if (QtDialog* d = find(window)) d->raise();
}

bool QtWindowSystem::isMinimised(WindowHandle window) {
  QtDialog* d = find(window);
  return d && d->isMinimized();
}

void QtWindowSystem::paintIconCentred(WindowHandle window, int iconResource) {
  QtDialog* d = find(window);
  // Drawing happens only while the dialog has a painter to draw with.
  if (!d || !d->painter()) return;
  const int size = d->style()->pixelMetric(QStyle::PM_LargeIconSize);
  // The +1 rounds the centring offset up: a 101-pixel-wide window with a 32-pixel icon gives (101
  // - 32 + 1) / 2 = 35.
  icon(iconResource).paint(d->painter(), (d->width() - size + 1) / 2, (d->height() - size + 1) / 2, size, size);
}

IconHandle QtWindowSystem::loadIcon(int iconResource) {
  const QIcon& loaded = icon(iconResource);
  // The handle is the address of the cached QIcon, valid as long as this object lives; 0 when the
  // resource is absent.
  return loaded.isNull() ? 0 : reinterpret_cast<IconHandle>(&loaded);
}

WindowHandle QtWindowSystem::foregroundWindow() {
  if (!x_.ok()) return 0;
  xcb_connection_t* c = x_.get();
  const char name[] = "_NET_ACTIVE_WINDOW";
  xcb_intern_atom_reply_t* atom =
      xcb_intern_atom_reply(c, xcb_intern_atom(c, 1, sizeof(name) - 1, name), nullptr);
  WindowHandle active = 0;
  if (atom && atom->atom != XCB_ATOM_NONE) {
    xcb_get_property_reply_t* property = xcb_get_property_reply(
        c, xcb_get_property(c, 0, x_.root(), atom->atom, XCB_ATOM_WINDOW, 0, 1), nullptr);
    // Only a property holding exactly one window id is accepted; a zero id (no active window)
    // falls through to the input focus below.
    if (property && xcb_get_property_value_length(property) == sizeof(xcb_window_t)) {
      active = *static_cast<const xcb_window_t*>(xcb_get_property_value(property));
    }
    // std::free accepts null, so a failed reply needs no separate check.
    std::free(property);
  }
  std::free(atom);
  if (active) return active;
  // Without a window manager: the window that has the input focus.
  xcb_get_input_focus_reply_t* focus = xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr);
  const xcb_window_t focused = focus ? focus->focus : xcb_window_t{XCB_WINDOW_NONE};
  std::free(focus);
  // PointerRoot means the focus follows the pointer with no single focused window, so it yields 0
  // just as None does.
  const bool none = focused == XCB_WINDOW_NONE || focused == XCB_INPUT_FOCUS_POINTER_ROOT;
  return none ? 0 : WindowHandle{focused};
}

LParam QtWindowSystem::sendMessage(WindowHandle window, MessageId message, WParam wParam, LParam lParam) {
  QtDialog* d = find(window);
  return d ? d->send(message, wParam, lParam) : 0;
}

void QtWindowSystem::broadcast(MessageId message, WParam wParam) {
  std::vector<WindowHandle> open;
  // Handles are copied first because a handler may destroy windows and change windows_;
  // sendMessage skips any that are gone by then.
  for (const auto& entry : windows_) open.push_back(entry.first);
  for (WindowHandle window : open) sendMessage(window, message, wParam, 0);
}

// --- timers ---

TimerId QtWindowSystem::setTimer(WindowHandle window, TimerId id, std::uint32_t periodMs) {
  // Id 0 and unknown windows are refused with 0; setting an existing id restarts the same QTimer
  // with the new period rather than adding another.
  if (!find(window) || id == 0) return 0;
  std::unique_ptr<QTimer>& timer = timers_[{window, id}];
  if (!timer) {
    timer = std::make_unique<QTimer>();
    QObject::connect(timer.get(), &QTimer::timeout, &context_,
                     [this, window, id] { sendMessage(window, kMsgTimer, id, 0); });
  }
  timer->start(static_cast<int>(periodMs));
  return id;
}

// Erasing destroys the QTimer, which stops it; true only when such a timer existed.
bool QtWindowSystem::killTimer(WindowHandle window, TimerId id) { return timers_.erase({window, id}) == 1; }

// --- the desktop's events ---

void QtWindowSystem::watch(EventSource& source) {
  const int fd = source.fd();
  if (fd < 0) return;
  // One notifier per source: a source whose descriptor changed gets a new notifier, and replacing
  // the unique_ptr destroys the old one and its connection.
  std::unique_ptr<QSocketNotifier>& notifier = notifiers_[&source];
  // Watching the same descriptor again does nothing, so callers such as registerHotKey and
  // registerDeviceNotification can call this on every registration.
  if (notifier && notifier->socket() == fd) return;
  notifier = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
  QSocketNotifier* watching = notifier.get();
  // The raw notifier pointer stays valid inside the lambda because destroying the notifier, its
  // sender, also removes this connection.
  QObject::connect(watching, &QSocketNotifier::activated, &context_, [&source, watching] {
    // A closed source has nothing more to say.
    if (source.fd() < 0) {
      watching->setEnabled(false);
      return;
    }
    source.dispatch();
  });
}

bool QtWindowSystem::registerHotKey(WindowHandle window, int id, std::uint32_t modifiers,
                                    std::uint32_t virtualKey) {
  if (!find(window)) return false;
  // A key combination already held by any window is refused, whatever the window or id.
  for (const auto& [key, h] : hotKeys_) {
    if (h.modifiers == modifiers && h.virtualKey == virtualKey) return false;
  }
  const bool grabbed = input_.grabHotKey(modifiers, virtualKey, [this, window, id] {
    sendMessage(window, kMsgHotKey, static_cast<WParam>(id), 0);
  });
  if (!grabbed) return false;
  hotKeys_[{window, id}] = {modifiers, virtualKey};
  // The input source's descriptor is watched only once a grab has succeeded.
  watch(input_);
  return true;
}

bool QtWindowSystem::unregisterHotKey(WindowHandle window, int id) {
  auto it = hotKeys_.find({window, id});
  if (it == hotKeys_.end()) return false;
  input_.ungrabHotKey(it->second.modifiers, it->second.virtualKey);
  hotKeys_.erase(it);
  return true;
}

DeviceNotifyHandle QtWindowSystem::registerDeviceNotification(WindowHandle window,
                                                              const InterfaceClass& interfaceClass) {
  if (!find(window)) return 0;
  const bool watching = devices_.watch(interfaceClass, [this, interfaceClass](WParam event, const DeviceChangeRecord& r) {
    deliverDeviceChange(interfaceClass, event, r);
  });
  if (!watching) return 0;
  watch(devices_);
  notifications_.push_back({window, interfaceClass});
  // The handle is the list's size after the push, so the first registration yields 1 and 0 remains
  // the failure value.
  return notifications_.size();
}

void QtWindowSystem::deliverDeviceChange(const InterfaceClass& interfaceClass, WParam event,
                                         const DeviceChangeRecord& record) {
  // The record is copied so each handler receives a pointer to storage that lives through the
  // whole loop.
  DeviceChangeRecord copy = record;
  // The list is copied because a handler may destroy a window, whose forget then edits
  // notifications_.
  const std::vector<Notification> registered = notifications_;
  for (const Notification& n : registered) {
    if (n.interfaceClass == interfaceClass) {
      sendMessage(n.window, kMsgDeviceChange, event, reinterpret_cast<LParam>(&copy));
    }
  }
}

// --- the pointer ---

// Qt's coordinates are device-independent; the desktop's are the screen's pixels.
void QtWindowSystem::cursorPosition(int& x, int& y) {
  const QPoint logical = QCursor::pos();
  const QScreen* screen = QGuiApplication::screenAt(logical);
  const qreal ratio = screen ? screen->devicePixelRatio() : 1.0;
  const QPoint origin = screen ? screen->geometry().topLeft() : QPoint();
  // On a screen whose geometry starts at (1920, 0) with ratio 2, logical (2020, 100) becomes 1920
  // + 200 = 2120 and 0 + 200 = 200.
  x = origin.x() + qRound((logical.x() - origin.x()) * ratio);
  y = origin.y() + qRound((logical.y() - origin.y()) * ratio);
}

QPoint QtWindowSystem::logicalPoint(int x, int y) {
  const QPoint desktop(x, y);
  for (const QScreen* screen : QGuiApplication::screens()) {
    const qreal ratio = screen->devicePixelRatio();
    const QRect g = screen->geometry();
    // A screen's pixel area starts at its logical top-left and spans its logical size times the
    // ratio; the first screen containing the point converts it, so pixel (2120, 200) on the screen
    // above gives back (2020, 100).
    const QRect pixels(g.topLeft(), g.size() * ratio);
    if (!pixels.contains(desktop)) continue;
    return g.topLeft() + QPoint(qRound((x - g.x()) / ratio), qRound((y - g.y()) / ratio));
  }
  // A point on no screen is returned unchanged.
  return desktop;
}

bool QtWindowSystem::setMouseSonar(bool) { return false; }

bool QtWindowSystem::getMouseSonar(bool&) { return false; }
// --- requests of other processes ---

void QtWindowSystem::onRequest(RequestSource& source, RequestSource::Handler handler) {
  // The handler is given to the source before its descriptor is watched, so no request is
  // dispatched without one.
  source.watch(std::move(handler));
  watch(source);
}

void QtWindowSystem::endSession() {
  // The flag is never cleared, so every later request is ignored.
  if (endingSession_) return;
  endingSession_ = true;
  endSessionWhenUnblocked(kCloseAttempts);
}

void QtWindowSystem::endSessionWhenUnblocked(int attemptsLeft) {
  QWidget* top = QApplication::activePopupWidget();
  // An open popup is taken before any modal widget.
  if (!top) top = QApplication::activeModalWidget();
  // Forty attempts 50 ms apart mean the session ends within about two seconds even if a window
  // refuses to close.
  if (top && attemptsLeft > 0) {
    top->close();
    QTimer::singleShot(kCloseRetryMs, &context_, [this, attemptsLeft] { endSessionWhenUnblocked(attemptsLeft - 1); });
    return;
  }
  broadcast(kMsgEndSession, 1);
}

void QtWindowSystem::deliverCommand(RemoteCommand& command) {
  // A command may end windows (quit): the list is taken first.
  std::vector<WindowHandle> topLevel;
  for (const auto& [handle, dialog] : windows_) {
    if (!dialog->parentWidget()) topLevel.push_back(handle);
  }
  for (const WindowHandle window : topLevel) {
    // A reply of 1 means the window took the command and stops the search; find skips windows that
    // an earlier handler closed.
    if (find(window) && sendMessage(window, kMsgRemoteCommand, 0, reinterpret_cast<LParam>(&command)) == 1) return;
  }
  command.answer("the running copy is not ready for commands yet");
}

void QtWindowSystem::presentWindows() {
  for (const auto& [handle, dialog] : windows_) {
    if (dialog->parentWidget()) continue;  // an owned window comes with its owner
    // Only the minimised bit is cleared, so a maximised or full-screen state is kept.
    dialog->setWindowState(dialog->windowState() & ~Qt::WindowMinimized);
    dialog->show();
    dialog->raise();
    dialog->activateWindow();
  }
  // The modal widget is raised last so it ends up above the windows it blocks.
  if (QWidget* modal = QApplication::activeModalWidget()) {
    modal->raise();
    modal->activateWindow();
  }
}
