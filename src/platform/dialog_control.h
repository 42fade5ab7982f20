#pragma once

// One control of a dialog, addressed by its id: the little a dialog's logic
// reads and sets on it.

#include <string>

class DialogControl {
 public:
  virtual ~DialogControl() = default;
  virtual std::string text() const = 0;
  virtual void setText(const std::string& text) = 0;
  virtual bool enabled() const = 0;
  virtual void setEnabled(bool enabled) = 0;
  virtual bool shown() const = 0;
  virtual void setShown(bool shown) = 0;
  virtual bool checked() const = 0;
  virtual void setChecked(bool checked) = 0;
  virtual void setSliderRange(int min, int max) = 0;
  virtual int sliderPosition() const = 0;
  virtual void setSliderPosition(int position) = 0;
};
