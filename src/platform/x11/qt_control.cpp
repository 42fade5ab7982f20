#include "platform/x11/qt_control.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>

namespace {

template <typename W>
W* as(QWidget& widget) {
  return qobject_cast<W*>(&widget);
}

}  // namespace

std::string QtControl::text() const {
  if (auto* label = as<QLabel>(widget_)) return label->text().toStdString();
  if (auto* button = as<QAbstractButton>(widget_)) return button->text().toStdString();
  if (auto* edit = as<QLineEdit>(widget_)) return edit->text().toStdString();
  if (auto* group = as<QGroupBox>(widget_)) return group->title().toStdString();
  return {};
}

void QtControl::setText(const std::string& text) {
  const QString value = QString::fromStdString(text);
  if (auto* label = as<QLabel>(widget_)) label->setText(value);
  if (auto* button = as<QAbstractButton>(widget_)) button->setText(value);
  if (auto* edit = as<QLineEdit>(widget_)) edit->setText(value);
  if (auto* group = as<QGroupBox>(widget_)) group->setTitle(value);
}

bool QtControl::enabled() const { return widget_.isEnabledTo(widget_.parentWidget()); }

void QtControl::setEnabled(bool enabled) { widget_.setEnabled(enabled); }

bool QtControl::shown() const { return !widget_.isHidden(); }

void QtControl::setShown(bool shown) { widget_.setVisible(shown); }

CheckState QtControl::checkState() const {
  if (auto* box = as<QCheckBox>(widget_)) {
    switch (box->checkState()) {
      case Qt::Checked:
        return CheckState::Checked;
      case Qt::PartiallyChecked:
        return CheckState::Indeterminate;
      default:
        return CheckState::Unchecked;
    }
  }
  if (kind_ == ControlKind::RadioButton && as<QAbstractButton>(widget_)->isChecked()) {
    return CheckState::Checked;
  }
  return CheckState::Unchecked;
}

void QtControl::setCheckState(CheckState state) {
  if (auto* box = as<QCheckBox>(widget_)) {
    // Qt would make a two-state box three-state on an indeterminate state.
    const bool three = kind_ == ControlKind::ThreeStateCheckBox;
    box->setCheckState(state == CheckState::Unchecked                 ? Qt::Unchecked
                       : state == CheckState::Indeterminate && three ? Qt::PartiallyChecked
                                                                      : Qt::Checked);
  } else if (kind_ == ControlKind::RadioButton) {
    as<QAbstractButton>(widget_)->setChecked(state != CheckState::Unchecked);
  }
}

void QtControl::setSliderRange(int min, int max) {
  if (auto* slider = as<QSlider>(widget_)) slider->setRange(min, max);
}

int QtControl::sliderPosition() const {
  auto* slider = as<QSlider>(widget_);
  return slider ? slider->value() : 0;
}

void QtControl::setSliderPosition(int position) {
  if (auto* slider = as<QSlider>(widget_)) slider->setValue(position);
}
