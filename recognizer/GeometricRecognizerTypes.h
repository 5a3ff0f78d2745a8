// The recognizer's value types: points, paths, templates and answers. Plain data, copied by value.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace DollarRecognizer {

// A point in screen-style coordinates: origin top left, y growing downward.
struct Point2D {
    double x = 0.0;
    double y = 0.0;
    Point2D() = default;
    Point2D(double x_, double y_) : x(x_), y(y_) {}
};

// An ordered stroke; drawing order matters to every matcher.
using Path2D = std::vector<Point2D>;
// One path per finger stroke.
using MultiStrokePath = std::vector<Path2D>;

// Axis-aligned bounds of a path: left x, top y, width, height.
struct Rectangle {
    double x = 0.0;
    double y = 0.0;
    double width = 0.0;
    double height = 0.0;
    Rectangle() = default;
    Rectangle(double x_, double y_, double w, double h) : x(x_), y(y_), width(w), height(h) {}
};

struct GestureTemplate {
    std::string name;
    Path2D points;               // normalised when the template was added
    Point2D startUnitVector;     // only for the unistrokes of multistroke templates
    std::vector<double> vector;  // only for the unistrokes of multistroke templates
    GestureTemplate() = default;
    GestureTemplate(std::string name_, Path2D points_, Point2D start = {},
                    std::vector<double> vec = {})
        : name(std::move(name_)),
          points(std::move(points_)),
          startUnitVector(start),
          vector(std::move(vec)) {}
};

struct MultipleStrokeGestureTemplate {
    std::string name;
    MultiStrokePath strokes;  // raw points, as added
    MultipleStrokeGestureTemplate() = default;
    MultipleStrokeGestureTemplate(std::string name_, MultiStrokePath strokes_)
        : name(std::move(name_)), strokes(std::move(strokes_)) {}
};

struct RecognitionResult {
    std::string name;
    double score = 0.0;
    RecognitionResult() = default;
    RecognitionResult(std::string name_, double score_) : name(std::move(name_)), score(score_) {}
};

}  // namespace DollarRecognizer
