// The second look at a Protractor answer: an f whose bar or foot loop crosses its stem, read as
// a c or a backward three (strokes that never cross themselves), is given back to the f. See
// GeometricRecognizer::setCrossingRatio. tools/gesture/protractor.py mirrors this step for step.
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <vector>

#include "recognizer/GeometricRecognizer.h"
#include "recognizer/ShapeTypes.h"

namespace DollarRecognizer {

namespace {
constexpr std::size_t kCrossingStep = 3;   // every third point of the resampled path
constexpr std::size_t kCrossingLoop = 10;  // segments a crossing must close at least
constexpr std::size_t kCoarseBlock = 12;   // points summed into one block of a coarse summary
// Far above the rounding of the bound's sums: the bound only has to be safe.
constexpr double kCoarseSlack = 1e-9;

// Which side of the line o -> p the point r lies on (its sign), as twice the triangle's area.
double side(const Point2D& o, const Point2D& p, const Point2D& r) {
    return (p.x - o.x) * (r.y - o.y) - (p.y - o.y) * (r.x - o.x);
}

bool looksAgain(int shapeType) {
    static const int c = shapeTypeOfName("c");
    static const int threeBackward = shapeTypeOfName("three_backward");
    return shapeType == c || shapeType == threeBackward;
}

// A Protractor vector's points (x, y pairs, read as complex numbers) summed by blocks, each sum
// over the square root of its block's size: the vector's coordinates in an orthonormal basis
// of block-constant sequences. `coarse` gets them; returns the length of what they leave out.
double summarise(const std::vector<double>& v, double* coarse) {
    const std::size_t points = v.size() / 2;
    double total = 0.0, kept = 0.0;
    for (std::size_t start = 0, b = 0; start < points; start += kCoarseBlock, ++b) {
        const std::size_t end = std::min(points, start + kCoarseBlock);
        double x = 0.0, y = 0.0;
        for (std::size_t i = start; i < end; ++i) {
            x += v[2 * i];
            y += v[2 * i + 1];
            total += v[2 * i] * v[2 * i] + v[2 * i + 1] * v[2 * i + 1];
        }
        const double scale = 1.0 / std::sqrt(static_cast<double>(end - start));
        coarse[2 * b] = x * scale;
        coarse[2 * b + 1] = y * scale;
        kept += coarse[2 * b] * coarse[2 * b] + coarse[2 * b + 1] * coarse[2 * b + 1];
    }
    return std::sqrt(std::max(0.0, total - kept));
}

std::size_t blocksOf(std::size_t vectorLength) {
    return (vectorLength / 2 + kCoarseBlock - 1) / kCoarseBlock;
}
}  // namespace

void GeometricRecognizer::rebuildSecondLookTable() {
    static const int f = shapeTypeOfName("f");
    SecondLookTable table;
    table.types.reserve(activeTemplates.size());
    for (const GestureTemplate& t : activeTemplates) table.types.push_back(shapeTypeOfName(t.name));
    for (std::size_t i = 0; i < activeTemplates.size(); ++i)
        if (table.types[i] == f) table.fs.push_back(i);
    // The summaries only where every f's vector has the same length (as drawn templates do).
    bool sameLength = !table.fs.empty();
    for (std::size_t i : table.fs)
        sameLength = sameLength && activeVectors[i].size() == activeVectors[table.fs.front()].size();
    if (sameLength) {
        table.length = activeVectors[table.fs.front()].size();
        const std::size_t blocks = blocksOf(table.length);
        table.coarse.resize(table.fs.size() * 2 * blocks);
        for (std::size_t k = 0; k < table.fs.size(); ++k)
            table.residual.push_back(
                summarise(activeVectors[table.fs[k]], &table.coarse[k * 2 * blocks]));
    }
    secondLookTable = std::move(table);
}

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
    const SecondLookTable& table = secondLookTable;
    if (!looksAgain(table.types[static_cast<std::size_t>(best)]) || table.fs.empty()) return best;
    // An f is near enough when its distance is under `limit`, its similarity (the cosine) over
    // cos(limit). The similarity at any turn is at most the coarse summaries' similarity plus
    // the product of what they leave out, so an f whose bound stays under cos(limit) is skipped
    // unmeasured: most are. (Nothing is skipped when the limit is half a turn or more.)
    const double limit = crossingRatio * bestDistance;
    const bool bounded = table.length == vector.size() && limit < std::acos(-1.0);
    const double floor = bounded ? std::cos(limit) : 0.0;
    const std::size_t blocks = bounded ? blocksOf(vector.size()) : 0;
    std::vector<double> coarse(2 * blocks);
    const double residual = bounded ? summarise(vector, coarse.data()) : 0.0;

    int nearestF = -1;
    double fDistance = DBL_MAX;
    for (std::size_t k = 0; k < table.fs.size(); ++k) {
        if (bounded) {
            const double* c = &table.coarse[k * 2 * blocks];
            double re = 0.0, im = 0.0;
            for (std::size_t b = 0; b < blocks; ++b) {
                re += coarse[2 * b] * c[2 * b] + coarse[2 * b + 1] * c[2 * b + 1];
                im += coarse[2 * b] * c[2 * b + 1] - coarse[2 * b + 1] * c[2 * b];
            }
            const double bound =
                std::sqrt(re * re + im * im) + residual * table.residual[k] + kCoarseSlack;
            if (bound < floor) continue;  // cannot come within the limit
        }
        const std::size_t i = table.fs[k];
        const double distance = cosineDistance(vector, activeVectors[i], rotationBound);
        if (distance < fDistance) {  // the earlier f wins a tie, NaN never
            fDistance = distance;
            nearestF = static_cast<int>(i);
        }
    }
    if (nearestF < 0 || !(fDistance < limit)) return best;
    if (!crossesItself(points)) return best;
    bestDistance = fDistance;
    return nearestF;
}

}  // namespace DollarRecognizer
