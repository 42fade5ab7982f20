#include "platform/x11/qt_dialog.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QEventLoop>
#include <QFontMetrics>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>

#include <algorithm>
#include <functional>

namespace {

// Our templates name Windows fonts; the CJK font stands in for what is missing.
constexpr const char* kFallbackFamily = "WenQuanYi Micro Hei";

// A three-state box cycles as the platform's does: unchecked, checked,
// indeterminate (Qt's own order puts indeterminate second).
class ThreeStateBox : public QCheckBox {
 public:
  using QCheckBox::QCheckBox;

 protected:
  void nextCheckState() override {
    setCheckState(checkState() == Qt::Unchecked ? Qt::Checked
                  : checkState() == Qt::Checked ? Qt::PartiallyChecked
                                                : Qt::Unchecked);
  }
};

// A click checks the radio button; its group is the dialog's to clear.
class GroupRadioButton : public QRadioButton {
 public:
  GroupRadioButton(const QString& text, QWidget* parent, std::function<void()> clicked)
      : QRadioButton(text, parent), clicked_(std::move(clicked)) {
    setAutoExclusive(false);
  }

 protected:
  void nextCheckState() override { clicked_(); }

 private:
  std::function<void()> clicked_;
};

// The window hears of each drawing of the slider before it is drawn, as of a
// trackbar's custom draw.
class NotifyingSlider : public QSlider {
 public:
  NotifyingSlider(QWidget* parent, std::function<void()> drawing)
      : QSlider(Qt::Horizontal, parent), drawing_(std::move(drawing)) {
    setRange(0, 100);
  }

 protected:
  void paintEvent(QPaintEvent* event) override {
    drawing_();
    QSlider::paintEvent(event);
  }

 private:
  std::function<void()> drawing_;
};

QFont dialogFont(const DialogTemplate& d) {
  QFont font;
  font.setFamilies({QString::fromStdString(d.fontName), kFallbackFamily});
  font.setPointSize(d.fontPoints);
  return font;
}

// A window of its own (the main window) goes to the taskbar when minimised;
// an owned one is a dialog of its owner's.
Qt::WindowFlags frameFlags(const QWidget* owner) {
  const Qt::WindowFlags common = Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
  return owner ? Qt::Dialog | common : Qt::Window | Qt::WindowMinimizeButtonHint | common;
}

// Dialog units to pixels: the font's average width of the Latin letters for
// four horizontal units and its height for eight vertical ones, rounded as
// the platform rounds them.
int scaled(int units, int base, int per) { return (units * base + per / 2) / per; }

}  // namespace

QRect QtDialog::Units::rect(const ControlTemplate& c) const {
  return {scaled(c.x, baseX, 4), scaled(c.y, baseY, 8), scaled(c.width, baseX, 4),
          scaled(c.height, baseY, 8)};
}

QtDialog::QtDialog(const DialogTemplate& source, QWidget* owner, WindowProcedure& procedure,
                   bool modal, QPixmap background)
    : QDialog(owner, frameFlags(owner)),
      source_(source),
      procedure_(procedure),
      modal_(modal),
      background_(std::move(background)) {
  setWindowTitle(QString::fromStdString(source.caption));
  setFont(dialogFont(source));
  const QFontMetrics metrics(font());
  const QString letters = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
  const Units units{(metrics.horizontalAdvance(letters) / 26 + 1) / 2, metrics.height()};
  setFixedSize(scaled(source.width, units.baseX, 4), scaled(source.height, units.baseY, 8));
  if (modal && owner) setWindowModality(Qt::WindowModal);
  setMouseTracking(true);
  for (const ControlTemplate& c : source.controls) addControl(c, units);
  winId();  // the handle exists from the start
}

QWidget* QtDialog::makeWidget(const ControlTemplate& c) {
  const QString text = QString::fromStdString(c.text);
  const int id = c.id;
  switch (c.kind) {
    case ControlKind::Label: {
      auto* label = new QLabel(text, this);
      label->setTextFormat(Qt::PlainText);
      label->setWordWrap(true);
      label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
      // Only unnamed labels let the background picture through.
      label->setAutoFillBackground(!background_.isNull() && id != kIdStatic);
      return label;
    }
    case ControlKind::PushButton: {
      auto* button = new QPushButton(text, this);
      button->setAutoDefault(false);
      button->setDefault(id == kIdOk);
      connect(button, &QPushButton::clicked, this, [this, id] { command(id, kBnClicked); });
      return button;
    }
    case ControlKind::CheckBox:
    case ControlKind::ThreeStateCheckBox: {
      auto* box = c.kind == ControlKind::CheckBox ? new QCheckBox(text, this) : new ThreeStateBox(text, this);
      box->setTristate(c.kind == ControlKind::ThreeStateCheckBox);
      connect(box, &QCheckBox::clicked, this, [this, id] { command(id, kBnClicked); });
      return box;
    }
    case ControlKind::RadioButton: {
      auto* radio = new GroupRadioButton(text, this, [this, id] { checkRadio(id); });
      connect(radio, &QRadioButton::clicked, this, [this, id] { command(id, kBnClicked); });
      return radio;
    }
    case ControlKind::Edit: {
      auto* edit = new QLineEdit(text, this);
      connect(edit, &QLineEdit::textChanged, this, [this, id] { command(id, kEnChange); });
      return edit;
    }
    case ControlKind::Slider:
      return new NotifyingSlider(this, [this, id] { send(kMsgNotify, static_cast<WParam>(id), kNmCustomDraw); });
    case ControlKind::GroupBox:
      return new QGroupBox(text, this);
  }
  return nullptr;
}

void QtDialog::addControl(const ControlTemplate& c, const Units& units) {
  QWidget* widget = makeWidget(c);
  if (!widget) return;
  widget->setGeometry(units.rect(c));
  // The first control of an id is the one the id finds, as on the platform.
  if (!controls_.count(c.id)) controls_[c.id] = std::make_unique<QtControl>(c.kind, *widget);
}

QtControl* QtDialog::control(int id) {
  auto it = controls_.find(id);
  return it == controls_.end() ? nullptr : it->second.get();
}

LParam QtDialog::send(MessageId message, WParam wParam, LParam lParam) {
  return procedure_.windowProc(handle(), message, wParam, lParam);
}

void QtDialog::command(int id, int code) { send(kMsgCommand, makeCommand(id, code), 0); }

void QtDialog::checkRadio(int id) {
  const std::vector<ControlTemplate>& all = source_.controls;
  auto at = std::find_if(all.begin(), all.end(), [id](const ControlTemplate& t) { return t.id == id; });
  if (at == all.end()) return;
  auto first = at;
  while (first != all.begin() && !first->groupStart) --first;
  auto last = at + 1;
  while (last != all.end() && !last->groupStart) ++last;
  for (auto it = first; it != last; ++it) {
    if (it->kind != ControlKind::RadioButton) continue;
    if (QtControl* c = control(it->id)) c->setChecked(it->id == id);
  }
}

int QtDialog::runModal() {
  if (!result_) {
    show();
    QEventLoop loop;
    loop_ = &loop;
    loop.exec(QEventLoop::DialogExec);
    loop_ = nullptr;
  }
  // A loop ended from outside (the application quitting) has no result.
  return result_.value_or(kNoResult);
}

void QtDialog::end(int result) {
  if (modal_) result_ = result;
  hide();
  if (loop_) loop_->quit();
}

void QtDialog::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  if (!background_.isNull()) painter.drawPixmap(rect(), background_);
  painter_ = &painter;
  send(kMsgPaint, 0, 0);
  painter_ = nullptr;
}

// Enter presses the focused push button, else it is the OK command (unless
// the OK button is disabled); Escape is the Cancel command.
void QtDialog::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Escape:
      command(kIdCancel, kBnClicked);
      return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      if (auto* button = qobject_cast<QPushButton*>(focusWidget())) {
        button->click();
      } else if (QtControl* ok = control(kIdOk); !ok || ok->enabled()) {
        command(kIdOk, kBnClicked);
      }
      return;
    default:
      QWidget::keyPressEvent(event);
  }
}

// The close box is the Cancel command; the window stays until its procedure ends it.
void QtDialog::closeEvent(QCloseEvent* event) {
  event->ignore();
  command(kIdCancel, kBnClicked);
}

void QtDialog::mouseMoveEvent(QMouseEvent*) { send(kMsgMouseMove, 0, 0); }

void QtDialog::contextMenuEvent(QContextMenuEvent*) {
  if (contextMenu_) contextMenu_();
}

void QtDialog::accept() { command(kIdOk, kBnClicked); }

void QtDialog::reject() { command(kIdCancel, kBnClicked); }
