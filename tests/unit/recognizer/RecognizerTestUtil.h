// Shared helpers for the recognizer tests: capturing standard output, making strokes.
#pragma once

#include <cmath>
#include <random>
#include <sstream>
#include <string>

#include "recognizer/GeometricRecognizer.h"
#include "recognizer/RecognizerOutput.h"

namespace bwtest {

using DollarRecognizer::Path2D;
using DollarRecognizer::Point2D;

// Captures the recognizer's diagnostic lines while it lives.
class CaptureOutput {
  public:
    CaptureOutput() {
        DollarRecognizer::setOutputSink([this](std::string_view line) {
            text_.append(line);
            text_ += '\n';
        });
    }
    ~CaptureOutput() { DollarRecognizer::setOutputSink(nullptr); }
    CaptureOutput(const CaptureOutput&) = delete;
    CaptureOutput& operator=(const CaptureOutput&) = delete;
    std::string text() const { return text_; }

  private:
    std::string text_;
};

// A straight stroke of n evenly spaced points.
inline Path2D straight(Point2D a, Point2D b, int n) {
    Path2D p;
    for (int i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / (n - 1);
        p.emplace_back(a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t);
    }
    return p;
}

// Joins polyline corners with straight runs of `perLeg` points each.
inline Path2D polyline(std::initializer_list<Point2D> corners, int perLeg = 12) {
    Path2D p;
    const Point2D* prev = nullptr;
    for (const Point2D& c : corners) {
        if (prev) {
            Path2D leg = straight(*prev, c, perLeg);
            p.insert(p.end(), leg.begin() + (p.empty() ? 0 : 1), leg.end());
        }
        prev = &c;
    }
    return p;
}

// A hand-like copy of a stroke: each point moved by up to `amount` in x and y, then the whole
// stroke scaled and shifted.
inline Path2D jitter(const Path2D& in, std::mt19937& rng, double amount, double scale = 1.0,
                     Point2D shift = {}) {
    std::uniform_real_distribution<double> u(-amount, amount);
    Path2D out;
    for (const Point2D& p : in)
        out.emplace_back(p.x * scale + shift.x + u(rng), p.y * scale + shift.y + u(rng));
    return out;
}

inline Path2D reversed(Path2D p) {
    return Path2D(p.rbegin(), p.rend());
}

}  // namespace bwtest
