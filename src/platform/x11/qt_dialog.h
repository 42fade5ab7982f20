#pragma once

#include <QDialog>
#include <QPixmap>

#include <functional>
#include <map>
#include <memory>
#include <optional>

#include "platform/dialog_template.h"
#include "platform/window_messages.h"
#include "platform/x11/qt_control.h"

class QEventLoop;
class QPainter;

// A window made from one of our dialog templates: controls placed in dialog
// units of the template's font, each click, edit change and slider drawing
// turned into the port's messages for the window's procedure, Enter, Escape
// and the close box as the OK and Cancel commands the platform's dialog
// manager sends. Its handle is its X window.
class QtDialog : public QDialog {
 public:
  // `owner` (or nullptr) keeps the dialog above it and takes it along when it
  // goes; a modal dialog with an owner blocks the owner's input.
  QtDialog(const DialogTemplate& source, QWidget* owner, WindowProcedure& procedure, bool modal,
           QPixmap background);

  WindowHandle handle() const { return static_cast<WindowHandle>(winId()); }
  LParam send(MessageId message, WParam wParam, LParam lParam);
  // nullptr when the dialog has no control with that id.
  QtControl* control(int id);

  // What runModal returns when the loop ended without the dialog ending.
  static constexpr int kNoResult = -1;
  // Shows the dialog unless it has ended already, and runs its loop until it
  // ends; returns the result it ended with.
  int runModal();
  // A modal dialog's loop ends with `result`; a modeless one only hides.
  void end(int result);

  // The painter of the dialog while its procedure handles kMsgPaint, else nullptr.
  QPainter* painter() const { return painter_; }
  // Called for a right click (or the menu key) in the dialog.
  void setContextMenuHandler(std::function<void()> handler) { contextMenu_ = std::move(handler); }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void accept() override;
  void reject() override;

 private:
  struct Units {
    int baseX;
    int baseY;
    QRect rect(const ControlTemplate& c) const;
  };
  void addControl(const ControlTemplate& c, const Units& units);
  QWidget* makeWidget(const ControlTemplate& c);
  void command(int id, int code);
  // Checks the radio button and unchecks the others of its group.
  void checkRadio(int id);

  const DialogTemplate& source_;
  WindowProcedure& procedure_;
  bool modal_;
  QPixmap background_;
  std::map<int, std::unique_ptr<QtControl>> controls_;
  std::optional<int> result_;
  QEventLoop* loop_ = nullptr;
  QPainter* painter_ = nullptr;
  std::function<void()> contextMenu_;
};
