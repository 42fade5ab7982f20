#include "platform/x11/qt_user_interface.h"

#include <QMessageBox>
#include <QTimer>

namespace {

// The timed box of the Windows build is user32's entry; we give ours for it.
constexpr const char* kTimedBoxLibrary = "user32.dll";
constexpr const char* kTimedBoxEntry = "MessageBoxTimeoutW";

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

// What a box closed without a choice answers, as its escape button does.
MessageBoxAnswer unanswered(MessageBoxKind kind) {
  switch (kind) {
    case MessageBoxKind::OkCancel:
      return MessageBoxAnswer::Cancel;
    case MessageBoxKind::YesNo:
      return MessageBoxAnswer::No;
    default:
      return MessageBoxAnswer::Ok;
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
  // Kept when the box is not shown: the UI thread has closed.
  MessageBoxAnswer result = unanswered(kind);
  calls_.run([&] {
    QMessageBox box(QMessageBox::NoIcon, QString::fromStdString(caption), QString::fromStdString(text),
                    buttons(kind), ownerWidget(owner));
    result = answer(box.exec());
  });
  return result;
}

TimedMessageBox* QtUserInterface::bindTimedMessageBox(const std::string& library, const std::string& entry) {
  return library == kTimedBoxLibrary && entry == kTimedBoxEntry ? &timedBox_ : nullptr;
}

void QtUserInterface::close() { calls_.close(); }

MessageBoxAnswer QtUserInterface::QtTimedMessageBox::show(WindowHandle owner, const std::string& text,
                                                          const std::string& caption, MessageBoxKind kind,
                                                          std::uint32_t timeoutMs) {
  // Kept when the box is not shown: the UI thread has closed.
  MessageBoxAnswer result = MessageBoxAnswer::TimedOut;
  calls_.run([&] {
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
