// The second look at a Protractor answer: an f whose bar or foot loop crosses its stem, read as
// a c or a backward three (strokes that never cross themselves), is given back to the f. See
// GeometricRecognizer::setCrossingRatio. tools/gesture/protractor.py mirrors this step for step.
#include <cfloat>
#include <cmath>
#include <vector>

#include "recognizer/GeometricRecognizer.h"
#include "recognizer/ShapeTypes.h"

namespace DollarRecognizer {

namespace {
constexpr std::size_t kCrossingStep = 3;   // every third point of the resampled path
constexpr std::size_t kCrossingLoop = 10;  // segments a crossing must close at least

// Which side of the line o -> p the point r lies on (its sign), as twice the triangle's area.
double side(const Point2D& o, const Point2D& p, const Point2D& r) {
    return (p.x - o.x) * (r.y - o.y) - (p.y - o.y) * (r.x - o.x);
}

bool looksAgain(int shapeType) {
    static const int c = shapeTypeOfName("c");
    static const int threeBackward = shapeTypeOfName("three_backward");
    return shapeType == c || shapeType == threeBackward;
}
}  // namespace

void GeometricRecognizer::setCrossingRatio(double ratio) {
    crossingRatio = std::isfinite(ratio) && ratio > 0.0 ? ratio : 0.0;
}

bool GeometricRecognizer::crossesItself(const Path2D& points) {
    std::vector<Point2D> q;
    q.reserve(points.size() / kCrossingStep + 1);
    for (std::size_t i = 0; i < points.size(); i += kCrossingStep) q.push_back(points[i]);
    if (q.size() < 2) return false;
    const std::size_t segments = q.size() - 1;
    // Proper crossings only: each segment's ends strictly on either side of the other's line.
    for (std::size_t i = 0; i + kCrossingLoop < segments; ++i) {
        const Point2D& a = q[i];
        const Point2D& b = q[i + 1];
        for (std::size_t j = i + kCrossingLoop; j < segments; ++j) {
            const Point2D& c = q[j];
            const Point2D& d = q[j + 1];
            if (side(c, d, a) * side(c, d, b) < 0.0 && side(a, b, c) * side(a, b, d) < 0.0)
                return true;
        }
    }
    return false;
}

int GeometricRecognizer::secondLook(const Path2D& points, const std::vector<double>& vector,
                                    int best, double& bestDistance) const {
    if (!looksAgain(activeTypes[static_cast<std::size_t>(best)])) return best;
    static const int f = shapeTypeOfName("f");
    int nearestF = -1;
    double fDistance = DBL_MAX;
    for (std::size_t i = 0; i < activeTemplates.size(); ++i) {
        if (activeTypes[i] != f) continue;
        const double distance = cosineDistance(vector, activeVectors[i], rotationBound);
        if (distance < fDistance) {  // the earlier f wins a tie, NaN never
            fDistance = distance;
            nearestF = static_cast<int>(i);
        }
    }
    if (nearestF < 0 || !(fDistance < crossingRatio * bestDistance)) return best;
    if (!crossesItself(points)) return best;
    bestDistance = fDistance;
    return nearestF;
}

}  // namespace DollarRecognizer
