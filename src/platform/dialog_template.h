#pragma once

// A dialog as data: what a backend needs to make its window and controls.
// Positions and sizes are in dialog units.

#include <string>
#include <vector>

enum class ControlKind { Label, PushButton, CheckBox, RadioButton, Edit, Slider, GroupBox };

struct ControlTemplate {
  int id = 0;
  ControlKind kind = ControlKind::Label;
  std::string text;
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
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
};
