// The player's own drawings: strokes a player kept as their way of drawing a shape. Each is
// added beside the built-in templates, under the shape's name and in both directions, so it
// answers with the same vocabulary. The built-in templates are never changed: with no personal
// drawings a recognizer loaded here is the plain built-in one.
// This file knows nothing of where drawings are kept; the game stores them.
#pragma once

#include <string>
#include <vector>

#include "recognizer/GeometricRecognizerTypes.h"

namespace DollarRecognizer {

class GeometricRecognizer;

// At most this many drawings a shape are kept; a further one pushes the oldest out.
constexpr int kMaxPersonalDrawingsPerShape = 3;
// A kept drawing has at most this many points (a longer stroke is thinned evenly).
constexpr std::size_t kMaxPersonalDrawingPoints = 256;
// The fewest points a stroke needs to be read at all, and so to be kept.
constexpr std::size_t kFewestPersonalDrawingPoints = 5;

struct PersonalDrawing {
    std::string name;  // the shape name ("m", "check", ...): an icon name of ShapeTypes
    Path2D points;     // screen coordinates (y down), as kept
};

// A stroke (screen coordinates) made fit to keep: whole-number coordinates, at most
// kMaxPersonalDrawingPoints points taken evenly along it, the first and last always among them.
Path2D keepableDrawing(const Path2D& stroke);

// Why a drawing cannot be used (empty when it can): too few or too many points, a coordinate
// that is not finite or is beyond any screen, a name that is not a shape, or a stroke the
// normalisation cannot scale (all its points in one place).
std::string personalDrawingProblem(const PersonalDrawing& drawing);

// loadTemplates, then every usable drawing in both directions after the built-in ones, then
// activateTemplatesAll. Unusable drawings are skipped (callers check them first to say why).
void loadTemplatesWithPersonalDrawings(GeometricRecognizer& recognizer,
                                       const std::vector<PersonalDrawing>& drawings);

}  // namespace DollarRecognizer
