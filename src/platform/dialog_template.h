#pragma once

// A dialog as data: what a backend needs to make its window and controls.
// Positions and sizes are in dialog units.

#include <string>
#include <vector>

// Check boxes and radio buttons change their own state when clicked, as the
// platform's automatic kinds do: a box toggles, a three-state box cycles
// unchecked, checked, indeterminate, and a radio button checks itself and
// unchecks the other radio buttons of its group.
enum class ControlKind {
  Label,
  PushButton,
  CheckBox,
  ThreeStateCheckBox,
  RadioButton,
  Edit,
  Slider,
  GroupBox
};

// The id of labels nothing refers to.
inline constexpr int kIdStatic = -1;

struct ControlTemplate {
  int id = 0;
  ControlKind kind = ControlKind::Label;
  std::string text;
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  // Starts a group, which runs to the next control that starts one.
  bool groupStart = false;
};

struct DialogTemplate {
  int resourceId = 0;
  std::string caption;
  std::string fontName;
  int fontPoints = 0;
  int width = 0;
  int height = 0;
  // Shown by the platform once its start-up handler has returned.
  bool visible = false;
  std::vector<ControlTemplate> controls;
  // A bitmap resource stretched over the whole client area (0: none); labels
  // with kIdStatic show it through their background.
  int backgroundBitmap = 0;
};
