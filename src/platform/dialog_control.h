#pragma once

// One control of a dialog, addressed by its id: the little a dialog's logic
// reads and sets on it.

#include <string>

enum class CheckState { Unchecked, Checked, Indeterminate };

class DialogControl {
 public:
  virtual ~DialogControl() = default;
  virtual std::string text() const = 0;
  virtual void setText(const std::string& text) = 0;
  virtual bool enabled() const = 0;
  virtual void setEnabled(bool enabled) = 0;
  virtual bool shown() const = 0;
  virtual void setShown(bool shown) = 0;
  // Check boxes and radio buttons; only a three-state box is ever indeterminate.
  virtual CheckState checkState() const = 0;
  virtual void setCheckState(CheckState state) = 0;
  bool checked() const { return checkState() == CheckState::Checked; }
  void setChecked(bool checked) { setCheckState(checked ? CheckState::Checked : CheckState::Unchecked); }
  virtual void setSliderRange(int min, int max) = 0;
  virtual int sliderPosition() const = 0;
  virtual void setSliderPosition(int position) = 0;
};
