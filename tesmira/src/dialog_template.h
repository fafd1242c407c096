// Dialog templates: the controls of a dialog with their ids, kinds, texts,
// positions and styles, read from the template text.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tesmira {

// The id of a control that the program never addresses.
inline constexpr int kNoId = -1;

enum class ControlKind { PushButton, Label, EditField, GroupBox, RadioButton, UpDown };

// Positions and sizes are in dialog units.
struct ControlTemplate {
  ControlKind kind;
  int id;
  int x, y, width, height;
  std::string text;
  std::vector<std::string> styles;
};

struct DialogTemplate {
  int id = 0;
  std::string caption;
  int width = 0, height = 0;
  std::string fontName;
  int fontPoints = 0;
  std::vector<std::string> styles;
  std::vector<ControlTemplate> controls;
};

bool hasStyle(const std::vector<std::string>& styles, std::string_view style);

// The dialog with the given id from a template text; nothing when the text
// holds no such dialog or its description cannot be read.
std::optional<DialogTemplate> parseDialogTemplate(std::string_view text, int dialogId);

// The text of the calculator's template file, built into the program.
std::string_view calculatorTemplateText();

}  // namespace tesmira
