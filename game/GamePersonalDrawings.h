// GamePersonalDrawings: the player's own drawings of the shapes, kept with the settings and
// handed to the recognizer, which then reads every stroke in play and in practice against them
// too. A shape keeps at most three; keeping a fourth pushes the oldest out. What is in the store
// is checked when it is read: a damaged or oversized drawing is dropped with a log line, and
// the shape's record is written back without it.
//
// Stored text of one shape: its drawings, oldest first, separated by ';'; a drawing is its
// points "x,y" (whole screen points, y down) separated by blanks.
#pragma once

#include <string>
#include <vector>

#include "engine/Math.h"
#include "recognizer/GeometricRecognizerTypes.h"

class GamePersonalDrawings {
  public:
    // A shape's stored text is refused whole beyond this many bytes.
    static constexpr std::size_t kMaxStoredBytes = 16 * 1024;

    // Reads every shape's drawings from the store (dropping what is damaged) and installs them
    // in the recognizer. The launch calls it once; keep and forget call it again.
    static void install();

    // The usable drawings of a shape type (1-20) in the store, oldest first.
    static std::vector<DollarRecognizer::Path2D> drawingsOf(int shapeType);
    // How many drawings are kept over all shapes.
    static int countAll();

    // Keeps a stroke of scene points as the player's drawing of a shape type; false (nothing
    // kept) when the shape type is outside 1-20 or the stroke cannot be a drawing.
    static bool keep(int shapeType, const std::vector<bw::Vec2>& scenePoints);
    // Removes every personal drawing: the recognizer is the built-in one again.
    static void forgetAll();

    static std::string encode(const std::vector<DollarRecognizer::Path2D>& drawings);
    // The drawings of a stored text; each one dropped is said in `dropped` (one reason each).
    static std::vector<DollarRecognizer::Path2D> decode(const std::string& shapeName,
                                                        const std::string& text,
                                                        std::vector<std::string>& dropped);
};
