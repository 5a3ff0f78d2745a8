// The recognizer's vocabulary as the game sees it: which shape type (1-20) each template name
// selects, and the icon name of each shape type. "Unknown" and unlisted names select none (0).
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace DollarRecognizer {

constexpr int kShapeTypeCount = 20;

// Shape type of a recognizer name, with or without the "_reverse" suffix; 0 when none.
int shapeTypeOfName(std::string_view name);

// Icon name of a shape type ("c", "caret", ... "star"); empty outside 1-20.
std::string shapeNameOfType(int shapeType);

// The template names (forward only) that select a shape type, in load order.
std::vector<std::string> templateNamesOfType(int shapeType);

}  // namespace DollarRecognizer
