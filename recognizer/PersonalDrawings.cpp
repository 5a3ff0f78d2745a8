/*
 * Makes strokes fit to keep, says why a drawing is unusable, and loads the usable ones into a
 * recognizer after its built-in templates. Loading runs the same check again, so a damaged drawing
 * is skipped and the others still go in. No state is held between calls: the check tries the
 * scaling on a recognizer of its own and leaves the caller's alone.
 */
#include "recognizer/PersonalDrawings.h"

#include <cmath>

#include "recognizer/GeometricRecognizer.h"
#include "recognizer/ShapeTypes.h"

namespace DollarRecognizer {

namespace {
// Far beyond any screen, small enough that every sum and square of the matcher stays finite.
constexpr double kMaxCoordinate = 1.0e6;
}  // namespace

Path2D keepableDrawing(const Path2D& stroke) {
    Path2D kept;
    const std::size_t n = stroke.size();
    // A stroke within the limit keeps each point, since count equals n and the index below is then
    // i. With 511 points the index is i * 510 / 255, so every second point is taken, from 0 to
    // 510. An empty stroke gives an empty path.
    const std::size_t count = std::min(n, kMaxPersonalDrawingPoints);
    kept.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        // Evenly by index: i * (n - 1) / (count - 1), so the last point is the stroke's last.
        const std::size_t at = count == 1 ? 0 : i * (n - 1) / (count - 1);
        kept.emplace_back(std::round(stroke[at].x), std::round(stroke[at].y));
    }
    return kept;
}

std::string personalDrawingProblem(const PersonalDrawing& drawing) {
    // The name must survive the trip to a type and back, so only the shape's own name passes:
    // "check1" selects the type of "check" and is refused, as is "check_reverse".
    const int type = shapeTypeOfName(drawing.name);
    if (type == 0 || shapeNameOfType(type) != drawing.name)
        return "\"" + drawing.name + "\" is not a shape";
    if (drawing.points.size() < kFewestPersonalDrawingPoints)
        return std::to_string(drawing.points.size()) + " points, fewer than " +
               std::to_string(kFewestPersonalDrawingPoints);
    if (drawing.points.size() > kMaxPersonalDrawingPoints)
        return std::to_string(drawing.points.size()) + " points, more than " +
               std::to_string(kMaxPersonalDrawingPoints);
    for (const Point2D& p : drawing.points)
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || std::fabs(p.x) > kMaxCoordinate ||
            std::fabs(p.y) > kMaxCoordinate)
            return "a coordinate out of range";
    // Finite coordinates can still scale to non-finite ones, so the real normalisation is tried.
    // It runs last, when the count and range are known to be good.
    GeometricRecognizer probe;
    for (const Point2D& p : probe.normalizePath(drawing.points))
        if (!std::isfinite(p.x) || !std::isfinite(p.y)) return "a stroke that cannot be scaled";
    return {};
}

void loadTemplatesWithPersonalDrawings(GeometricRecognizer& recognizer,
                                       const std::vector<PersonalDrawing>& drawings) {
    recognizer.loadTemplates();
    for (const PersonalDrawing& d : drawings)
        if (personalDrawingProblem(d).empty()) recognizer.addToTemplate(d.name, d.points, true);
    recognizer.activateTemplatesAll();
}

}  // namespace DollarRecognizer
