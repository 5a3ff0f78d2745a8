/*
 * Translates between template names and shape types by searching one constant table. A type is its
 * row's position plus one, which leaves 0 free to mean no shape. Several template names can lead
 * to one type, but a type leads back to a single shape name.
 */
#include "recognizer/ShapeTypes.h"

#include <array>

namespace DollarRecognizer {

namespace {
struct ShapeRow {
    const char* shapeName;
    std::vector<const char*> templateNames;
};

// Row order is the numbering: moving or inserting a row changes the types after it. The array's
// size is fixed by kShapeTypeCount, and a row left out would leave a null shapeName at the end.
const std::array<ShapeRow, kShapeTypeCount>& shapeRows() {
    static const std::array<ShapeRow, kShapeTypeCount> rows = {{
        {"c", {"c"}},
        {"caret", {"caret"}},
        {"check", {"check", "check1", "check2"}},
        {"line", {"line", "line1", "line2", "line3", "line4", "line5"}},
        {"pig_tail", {"pig_tail", "pig_tail1", "pig_tail2", "pig_tail3", "pig_tail4"}},
        {"taurus", {"taurus", "taurus1"}},
        {"three_backward", {"three_backward", "three_backward1", "three_backward2"}},
        {"v", {"v"}},
        {"circle", {"circle"}},
        {"f", {"f", "f1"}},
        {"m", {"m", "m1"}},
        {"p", {"p"}},
        {"phi", {"phi", "phi1", "phi2"}},
        {"s", {"s"}},
        {"six", {"six"}},
        {"z", {"z"}},
        {"square", {"square", "square1", "square2"}},
        {"triangle", {"triangle", "triangle1"}},
        {"l", {"l"}},
        {"star", {"star"}},
    }};
    return rows;
}
}  // namespace

int shapeTypeOfName(std::string_view name) {
    constexpr std::string_view kReverse = "_reverse";
    // The strict comparison leaves a bare "_reverse" whole. One suffix at most is removed, so
    // "check2_reverse" is looked up as "check2", found in row 2 and answered as 3.
    if (name.size() > kReverse.size() && name.substr(name.size() - kReverse.size()) == kReverse)
        name.remove_suffix(kReverse.size());
    const auto& rows = shapeRows();
    for (std::size_t type = 0; type < rows.size(); ++type)
        for (const char* templateName : rows[type].templateNames)
            if (name == templateName) return static_cast<int>(type) + 1;
    return 0;
}

std::string shapeNameOfType(int shapeType) {
    // Checked before the subtraction below, which would turn 0 into an index outside the table.
    if (shapeType < 1 || shapeType > kShapeTypeCount) return {};
    return shapeRows()[shapeType - 1].shapeName;
}

std::vector<std::string> templateNamesOfType(int shapeType) {
    if (shapeType < 1 || shapeType > kShapeTypeCount) return {};
    const auto& names = shapeRows()[shapeType - 1].templateNames;
    return {names.begin(), names.end()};
}

}  // namespace DollarRecognizer
