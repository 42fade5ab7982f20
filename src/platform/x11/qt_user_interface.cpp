#include "platform/x11/qt_user_interface.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <QThread>
#include <QTimer>

#include <functional>

namespace {

// The timed box of the Windows build is user32's entry; we give ours for it.
constexpr const char* kTimedBoxLibrary = "user32.dll";
constexpr const char* kTimedBoxEntry = "MessageBoxTimeoutW";

// Runs `call` on the UI thread and returns when it has run.
void onUiThread(const std::function<void()>& call) {
  QCoreApplication* app = QCoreApplication::instance();
  if (QThread::currentThread() == app->thread()) {
    call();
  } else {
    QMetaObject::invokeMethod(app, call, Qt::BlockingQueuedConnection);
  }
}

QMessageBox::StandardButtons buttons(MessageBoxKind kind) {
  switch (kind) {
    case MessageBoxKind::OkCancel:
      return QMessageBox::Ok | QMessageBox::Cancel;
    case MessageBoxKind::YesNo:
      return QMessageBox::Yes | QMessageBox::No;
    default:
      return QMessageBox::Ok;
  }
}

MessageBoxAnswer answer(int button) {
  switch (button) {
    case QMessageBox::Cancel:
      return MessageBoxAnswer::Cancel;
    case QMessageBox::Yes:
      return MessageBoxAnswer::Yes;
    case QMessageBox::No:
      return MessageBoxAnswer::No;
    default:
      return MessageBoxAnswer::Ok;
  }
}

// Our windows are found by their X window, which is their handle.
QWidget* ownerWidget(WindowHandle owner) { return owner ? QWidget::find(static_cast<WId>(owner)) : nullptr; }

}  // namespace

MessageBoxAnswer QtUserInterface::messageBox(WindowHandle owner, const std::string& text,
                                             const std::string& caption, MessageBoxKind kind) {
  MessageBoxAnswer result = MessageBoxAnswer::Ok;
  onUiThread([&] {
    QMessageBox box(QMessageBox::NoIcon, QString::fromStdString(caption), QString::fromStdString(text),
                    buttons(kind), ownerWidget(owner));
    result = answer(box.exec());
  });
  return result;
}

TimedMessageBox* QtUserInterface::bindTimedMessageBox(const std::string& library, const std::string& entry) {
  return library == kTimedBoxLibrary && entry == kTimedBoxEntry ? &timedBox_ : nullptr;
}

MessageBoxAnswer QtUserInterface::QtTimedMessageBox::show(WindowHandle owner, const std::string& text,
                                                          const std::string& caption, MessageBoxKind kind,
                                                          std::uint32_t timeoutMs) {
  MessageBoxAnswer result = MessageBoxAnswer::Ok;
  onUiThread([&] {
    QMessageBox box(QMessageBox::NoIcon, QString::fromStdString(caption), QString::fromStdString(text),
                    buttons(kind), ownerWidget(owner));
    // The Qt timer only wakes us; the platform clock says whether the time is up.
    const std::uint64_t deadline = clock_.monotonicMs() + timeoutMs;
    bool timedOut = false;
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, &box, [&] {
      const std::uint64_t now = clock_.monotonicMs();
      if (now < deadline) {
        timer.start(static_cast<int>(deadline - now));
        return;
      }
      timedOut = true;
      box.done(QMessageBox::NoButton);
    });
    timer.start(static_cast<int>(timeoutMs));
    const int button = box.exec();
    result = timedOut ? MessageBoxAnswer::TimedOut : answer(button);
  });
  return result;
}
