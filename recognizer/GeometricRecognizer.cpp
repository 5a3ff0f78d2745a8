// The recognizer's arithmetic follows the published $1 / Protractor / $N steps closely, in the
// same operation order, so that answers (names and scores) are reproducible to the last bit.
// Resampling is the exception: each new point is placed by its length along the path rather
// than by a walk from the point before it (the same points, with less rounding, and faster).
// Pi is 3.14 in this class: the angle settings and the bounded vectorisation depend on it.
#include "recognizer/GeometricRecognizer.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

#include "recognizer/RecognizerOutput.h"
#include "recognizer/SampleGestures.h"
#include "recognizer/SampleMultiStrokeGestures.h"

namespace DollarRecognizer {

namespace {
constexpr double kPi = 3.14;
constexpr const char* kReverseSuffix = "_reverse";
// Below this ratio of its narrow side to its wide side a stroke counts as one-dimensional. Every
// two-dimensional stroke people drew in our logs is at 0.15 or more.
constexpr double kOneDimensionalRatio = 0.14;

bool allFinite(const Path2D& points) {
    return std::all_of(points.begin(), points.end(),
                       [](const Point2D& p) { return std::isfinite(p.x) && std::isfinite(p.y); });
}

// Below this length a stroke is resampled by resampleByArcLength. A step shorter than 1e-154 has
// a square that underflows, so its length comes out wrong; on a path at least this long the
// error is far below the rounding of the path's own length.
constexpr double kShortestPlainLength = 1e-100;

// Resampling by arc length with care, for the finite strokes the plain measure cannot cut into
// `count` points: strokes so small that their squared steps underflow, or so large that they
// overflow. Lengths are measured in a frame scaled by a power of two (exact, so no coordinate
// changes) where every coordinate is below 1/2, so no difference overflows, and std::hypot keeps
// tiny steps from underflowing. Always `count` points, the first and last being the stroke's own.
Path2D resampleByArcLength(const Path2D& points, std::size_t count) {
    Path2D out(count, points.front());
    double largest = 0.0;
    for (const Point2D& p : points) largest = std::max({largest, std::fabs(p.x), std::fabs(p.y)});
    if (largest == 0.0 || count < 2) return out;
    const int exponent = std::ilogb(largest) + 2;
    auto scaled = [exponent](const Point2D& p) {
        return Point2D(std::ldexp(p.x, -exponent), std::ldexp(p.y, -exponent));
    };

    std::vector<double> along(points.size(), 0.0);  // scaled length up to each point
    for (std::size_t i = 1; i < points.size(); ++i) {
        const Point2D a = scaled(points[i - 1]), b = scaled(points[i]);
        along[i] = along[i - 1] + std::hypot(b.x - a.x, b.y - a.y);
    }
    const double total = along.back();
    if (total == 0.0) return out;  // every point is the same point

    std::size_t segment = 1;  // ends at points[segment]
    for (std::size_t k = 1; k + 1 < count; ++k) {
        const double target = total * (static_cast<double>(k) / static_cast<double>(count - 1));
        while (segment + 1 < points.size() && along[segment] < target) ++segment;
        const double start = along[segment - 1];
        const double length = along[segment] - start;
        const double t = length > 0.0 ? std::clamp((target - start) / length, 0.0, 1.0) : 0.0;
        const Point2D a = scaled(points[segment - 1]), b = scaled(points[segment]);
        out[k] = Point2D(std::ldexp(a.x + t * (b.x - a.x), exponent),
                         std::ldexp(a.y + t * (b.y - a.y), exponent));
    }
    out.back() = points.back();
    return out;
}

// The template table in load order: name and the function that draws it.
struct BuiltIn {
    const char* name;
    Path2D (*draw)();
};

const BuiltIn kBuiltIns[] = {
    {"c", SampleGestures::getGestureC},
    {"caret", SampleGestures::getGestureCaret},
    {"check", SampleGestures::getGestureCheck},
    {"check1", SampleGestures::getGestureCheck1},
    {"check2", SampleGestures::getGestureCheck2},
    {"circle", SampleGestures::getGestureCircle},
    {"f", SampleGestures::getGestureF},
    {"f1", SampleGestures::getGestureF1},
    {"line", SampleGestures::getGestureLine},
    {"line1", SampleGestures::getGestureLine1},
    {"line2", SampleGestures::getGestureLine2},
    {"line3", SampleGestures::getGestureLine3},
    {"line4", SampleGestures::getGestureLine4},
    {"line5", SampleGestures::getGestureLine5},
    {"m", SampleGestures::getGestureM},
    {"m1", SampleGestures::getGestureM1},
    {"p", SampleGestures::getGestureP},
    {"phi", SampleGestures::getGesturePhi},
    {"phi1", SampleGestures::getGesturePhi1},
    {"phi2", SampleGestures::getGesturePhi2},
    {"pig_tail", SampleGestures::getGesturePigTail},
    {"pig_tail1", SampleGestures::getGesturePigTail1},
    {"pig_tail2", SampleGestures::getGesturePigTail2},
    {"pig_tail3", SampleGestures::getGesturePigTail3},
    {"pig_tail4", SampleGestures::getGesturePigTail4},
    {"s", SampleGestures::getGestureS},
    {"six", SampleGestures::getGestureSix},
    {"taurus", SampleGestures::getGestureTaurus},
    {"taurus1", SampleGestures::getGestureTaurus1},
    {"three_backward", SampleGestures::getGestureThreeBackWard},
    {"three_backward1", SampleGestures::getGestureThreeBackWard1},
    {"three_backward2", SampleGestures::getGestureThreeBackWard2},
    {"v", SampleGestures::getGestureV},
    {"z", SampleGestures::getGestureZ},
    {"square", SampleGestures::getGestureSquare},
    {"square1", SampleGestures::getGestureSquare1},
    {"square2", SampleGestures::getGestureSquare2},
    {"triangle", SampleGestures::getGestureTriangle},
    {"triangle1", SampleGestures::getGestureTriangle1},
    {"l", SampleGestures::getGestureL},
    {"star", SampleGestures::getGestureStar},
};

struct MultiBuiltIn {
    const char* name;
    MultiStrokePath (*draw)();
};

const MultiBuiltIn kMultiBuiltIns[] = {
    {"T", SampleMultiStrokeGestures::getGestureT}, {"X", SampleMultiStrokeGestures::getGestureX},
    {"P", SampleMultiStrokeGestures::getGestureP}, {"D", SampleMultiStrokeGestures::getGestureD},
    {"I", SampleMultiStrokeGestures::getGestureI}, {"N", SampleMultiStrokeGestures::getGestureN},
};
}  // namespace

GeometricRecognizer::GeometricRecognizer()
    : halfDiagonalLength(0.5 * std::sqrt(250.0 * 250.0 + 250.0 * 250.0)),
      searchAngleRange(15.0),
      searchAnglePrecision(2.0),
      goldenSectionRatio(0.5 * (-1.0 + std::sqrt(5.0))),
      resampleCount(192),
      normalizedSquareSize(250),
      rotationInvariant(false),
      rotationBound(0.0),
      crossingRatio(0.0),
      startAngleIndex(96 * 0.125),
      angleSimilarityThreshold(Deg2Rad(30.0)) {
    setRotationInvariance(false);
}

// ---------------------------------------------------------------------------------------------
// Matching

RecognitionResult GeometricRecognizer::recognize(Path2D points, const std::string& method) {
    const bool useProtractor = method == "protractor";
    if (activeTemplates.empty()) {
        writeOutputLine("No templates loaded so no symbols to match.");
        return RecognitionResult("Unknown", 0.0);
    }

    points = normalizePath(std::move(points));

    double bestDistance = DBL_MAX;
    int indexOfBestMatch = -1;
    if (useProtractor) {
        const std::vector<double> vector = vectorize(points);
        indexOfBestMatch = bestProtractorMatch(vector, bestDistance);
        if (crossingRatio > 0.0 && indexOfBestMatch >= 0)
            indexOfBestMatch = secondLook(points, vector, indexOfBestMatch, bestDistance);
    } else {
        for (std::size_t i = 0; i < activeTemplates.size(); ++i) {
            const double distance = distanceAtBestAngle(points, activeTemplates[i]);
            if (distance < bestDistance) {
                bestDistance = distance;
                indexOfBestMatch = static_cast<int>(i);
            }
        }
    }

    return answer(indexOfBestMatch < 0 ? nullptr : &activeTemplates[indexOfBestMatch].name,
                  bestDistance, useProtractor);
}

RecognitionResult GeometricRecognizer::answer(const std::string* winner, double bestDistance,
                                              bool useProtractor) const {
    if (!winner) {
        writeOutputLine("Couldn't find a good match.");
        return RecognitionResult("Unknown", 1.0);
    }
    const double score = useProtractor ? (bestDistance == 0.0 ? DBL_MAX : 1.0 / bestDistance)
                                       : 1.0 - (bestDistance / halfDiagonalLength);
    return RecognitionResult(*winner, score);
}

// ---------------------------------------------------------------------------------------------
// Normalisation

Path2D GeometricRecognizer::normalizePath(Path2D points) {
    points = resample(std::move(points));
    if (rotationInvariant) points = rotateToZero(std::move(points));
    points = scaleToSquare(std::move(points));
    points = translateToOrigin(std::move(points));
    return points;
}

Path2D GeometricRecognizer::resample(Path2D points) {
    if (points.empty()) return {};
    const std::size_t count = static_cast<std::size_t>(resampleCount);
    // The steps' lengths first, all at once (summed as pathLength sums them): placing the
    // points then never waits on a square root.
    stepLengths.resize(points.size());
    double* const steps = stepLengths.data();
    double length = 0.0;
    for (std::size_t i = 1; i < points.size(); ++i) {
        steps[i] = getDistance(points[i - 1], points[i]);
        length += steps[i];
    }
    if (!(length >= kShortestPlainLength && length <= DBL_MAX)) {
        // A NaN or an infinity leaves nothing to measure: such a stroke matches nothing.
        if (!allFinite(points)) return Path2D(count, Point2D(NAN, NAN));
        return resampleByArcLength(points, count);
    }

    // Point k lies k intervals along the path. Each is placed on its own segment from that
    // segment's ends, so no point waits on the one before it and rounding never piles up.
    const double interval = length / static_cast<double>(count - 1);
    Path2D out(count, points.back());
    out.front() = points.front();
    std::size_t k = 1;
    double start = 0.0;  // the length of the path up to points[i - 1]
    for (std::size_t i = 1; i < points.size() && k + 1 < count; ++i) {
        const Point2D a = points[i - 1], b = points[i];
        const double step = steps[i];
        const double end = start + step;
        // Every earlier target lies before `start`, so a step of zero places nothing here.
        for (; k + 1 < count; ++k) {
            const double target = static_cast<double>(k) * interval;
            if (target > end) break;
            const double t = std::min((target - start) / step, 1.0);
            out[k] = Point2D(a.x + t * (b.x - a.x), a.y + t * (b.y - a.y));
        }
        start = end;
    }
    return out;
}

Path2D GeometricRecognizer::rotateToZero(Path2D points) {
    if (points.empty()) return points;
    const Point2D c = centroid(points);
    const double rotation = std::atan2(c.y - points[0].y, c.x - points[0].x);
    return rotateBy(std::move(points), -rotation);
}

Path2D GeometricRecognizer::rotateBy(Path2D points, double rotation) {
    const Point2D c = centroid(points);
    const double cosine = std::cos(rotation);
    const double sine = std::sin(rotation);
    for (Point2D& p : points) {
        const double x = (p.x - c.x) * cosine - (p.y - c.y) * sine + c.x;
        const double y = (p.x - c.x) * sine + (p.y - c.y) * cosine + c.y;
        p = Point2D(x, y);
    }
    return points;
}

Path2D GeometricRecognizer::scaleToSquare(Path2D points) {
    const Rectangle box = boundingBox(points);
    // A stroke far thinner one way than the other (a line, level, upright or sloped) is scaled
    // by one factor, so its wobble stays a wobble: stretched on its own, a few units of it would
    // fill the square and the line would read as a zig-zag, or not at all when it has no height.
    // A single place has no size either way and is left to the stretch, which undoes it.
    const double wide = std::max(box.width, box.height);
    if (std::min(box.width, box.height) < kOneDimensionalRatio * wide) {
        for (Point2D& p : points) {
            p.x = p.x * (normalizedSquareSize / wide);
            p.y = p.y * (normalizedSquareSize / wide);
        }
        return points;
    }
    for (Point2D& p : points) {
        p.x = p.x * (normalizedSquareSize / box.width);
        p.y = (normalizedSquareSize / box.height) * p.y;
    }
    return points;
}

Path2D GeometricRecognizer::translateToOrigin(Path2D points) {
    const Point2D c = centroid(points);
    for (Point2D& p : points) {
        p.x -= c.x;
        p.y -= c.y;
    }
    return points;
}

// ---------------------------------------------------------------------------------------------
// Geometry

Point2D GeometricRecognizer::centroid(const Path2D& points) {
    double x = 0.0, y = 0.0;
    for (const Point2D& p : points) {
        x += p.x;
        y += p.y;
    }
    const double n = static_cast<double>(points.size());
    return Point2D(x / n, y / n);
}

Rectangle GeometricRecognizer::boundingBox(const Path2D& points) {
    double minX = DBL_MAX, maxX = -DBL_MAX, minY = DBL_MAX, maxY = -DBL_MAX;
    for (const Point2D& p : points) {
        if (p.x < minX) minX = p.x;
        if (p.x > maxX) maxX = p.x;
        if (p.y < minY) minY = p.y;
        if (p.y > maxY) maxY = p.y;
    }
    return Rectangle(minX, minY, maxX - minX, maxY - minY);
}

double GeometricRecognizer::pathLength(const Path2D& points) {
    double distance = 0.0;
    for (std::size_t i = 1; i < points.size(); ++i)
        distance += getDistance(points[i - 1], points[i]);
    return distance;
}

double GeometricRecognizer::pathDistance(const Path2D& pts1, const Path2D& pts2) {
    // Both come resampled to the same count; never read past the shorter one.
    const std::size_t n = std::min(pts1.size(), pts2.size());
    double distance = 0.0;
    for (std::size_t i = 0; i < n; ++i) distance += getDistance(pts1[i], pts2[i]);
    return distance / static_cast<double>(pts1.size());
}

double GeometricRecognizer::getDistance(Point2D p1, Point2D p2) {
    const double dx = p2.x - p1.x;
    const double dy = p2.y - p1.y;
    return std::sqrt((dx * dx) + (dy * dy));
}

double GeometricRecognizer::distanceAtAngle(Path2D points, const GestureTemplate& aTemplate,
                                            double rotation) {
    Path2D newPoints = rotateBy(std::move(points), rotation);
    return pathDistance(newPoints, aTemplate.points);
}

double GeometricRecognizer::distanceAtBestAngle(const Path2D& points,
                                                const GestureTemplate& aTemplate) {
    double startRange = -Deg2Rad(searchAngleRange);
    double endRange = Deg2Rad(searchAngleRange);
    const double precision = Deg2Rad(searchAnglePrecision);
    const double phi = goldenSectionRatio;

    double x1 = phi * startRange + (1.0 - phi) * endRange;
    double f1 = distanceAtAngle(points, aTemplate, x1);
    double x2 = (1.0 - phi) * startRange + phi * endRange;
    double f2 = distanceAtAngle(points, aTemplate, x2);

    while (std::abs(endRange - startRange) > precision) {
        if (f1 < f2) {
            endRange = x2;
            x2 = x1;
            f2 = f1;
            x1 = phi * startRange + (1.0 - phi) * endRange;
            f1 = distanceAtAngle(points, aTemplate, x1);
        } else {
            startRange = x1;
            x1 = x2;
            f1 = f2;
            x2 = (1.0 - phi) * startRange + phi * endRange;
            f2 = distanceAtAngle(points, aTemplate, x2);
        }
    }
    return f2 < f1 ? f2 : f1;
}

// ---------------------------------------------------------------------------------------------
// Protractor

std::vector<double> GeometricRecognizer::vectorize(const Path2D& points) {
    std::vector<double> vector(points.size() * 2);
    double sum = 0.0;
    for (std::size_t i = 0; i < points.size(); ++i) {
        vector[2 * i] = points[i].x;
        vector[2 * i + 1] = points[i].y;
        sum += points[i].x * points[i].x + points[i].y * points[i].y;
    }
    const double magnitude = std::sqrt(sum);
    for (double& v : vector) v /= magnitude;
    return vector;
}

std::vector<double> GeometricRecognizer::Vectorize(const Path2D& points, bool oSensitive) {
    double cosine = 1.0, sine = 0.0;
    if (oSensitive && !points.empty()) {
        const double iAngle = std::atan2(points[0].y, points[0].x);
        const double delta = kPi / 4.0;
        const double baseOrientation = delta * std::floor((iAngle + delta / 2.0) / delta);
        cosine = std::cos(baseOrientation - iAngle);
        sine = std::sin(baseOrientation - iAngle);
    }
    std::vector<double> vector;
    vector.reserve(points.size() * 2);
    double sum = 0.0;
    for (const Point2D& p : points) {
        const double newX = p.x * cosine - p.y * sine;
        const double newY = p.y * cosine + p.x * sine;
        vector.push_back(newX);
        vector.push_back(newY);
        sum += newX * newX + newY * newY;
    }
    const double magnitude = std::sqrt(sum);
    for (double& v : vector) v /= magnitude;
    return vector;
}

double GeometricRecognizer::optimalCosineDistance(const std::vector<double>& v1,
                                                  const std::vector<double>& v2) {
    return cosineDistance(v1, v2, rotationBound);
}

namespace {
// Protractor's two sums for a stroke's vector `v` against `Lanes` template vectors at once, n
// values each: a = sum of x x' + y y', b = sum of x y' - y x'. Each template's sums are added up
// in the same order as for a template alone, so they come out the same to the last bit; side by
// side, the additions for different templates overlap instead of each waiting on the one before.
template <std::size_t Lanes>
void protractorSums(const double* v, const double* const* templates, std::size_t n, double* a,
                    double* b) {
    const double* t[Lanes];
    double sa[Lanes], sb[Lanes];
    for (std::size_t k = 0; k < Lanes; ++k) {
        t[k] = templates[k];
        sa[k] = 0.0;
        sb[k] = 0.0;
    }
    for (std::size_t i = 0; i < n; i += 2) {
        const double x = v[i], y = v[i + 1];
        for (std::size_t k = 0; k < Lanes; ++k) {
            sa[k] += x * t[k][i] + y * t[k][i + 1];
            sb[k] += x * t[k][i + 1] - y * t[k][i];
        }
    }
    for (std::size_t k = 0; k < Lanes; ++k) {
        a[k] = sa[k];
        b[k] = sb[k];
    }
}

// The distance in radians from Protractor's two sums, turning by at most `bound` (0: no bound).
double distanceFromSums(double a, double b, double bound) {
    // a cos t + b sin t is largest at t = atan2(b, a); within a bound the best turn is the one
    // nearest that, and past it the bound itself.
    const double angle =
        bound > 0.0 ? std::clamp(std::atan2(b, a), -bound, bound) : std::atan(b / a);
    // Rounding can take the cosine of two equal vectors a hair past 1, and acos of that is not
    // a number, which never wins: a stroke that is exactly a template would miss it.
    const double cosine = a * std::cos(angle) + b * std::sin(angle);
    return std::acos(cosine > 1.0 ? 1.0 : cosine < -1.0 ? -1.0 : cosine);
}

// How many templates are matched side by side.
constexpr std::size_t kLanes = 4;

// protractorSums for 1 to kLanes templates.
void protractorSums(const double* v, const double* const* templates, std::size_t lanes,
                    std::size_t n, double* a, double* b) {
    switch (lanes) {
        case 1:
            return protractorSums<1>(v, templates, n, a, b);
        case 2:
            return protractorSums<2>(v, templates, n, a, b);
        case 3:
            return protractorSums<3>(v, templates, n, a, b);
        default:
            return protractorSums<kLanes>(v, templates, n, a, b);
    }
}
}  // namespace

double GeometricRecognizer::cosineDistance(const std::vector<double>& v1,
                                           const std::vector<double>& v2, double bound) {
    // Pairs (x, y); never read past the shorter vector.
    const std::size_t n = std::min(v1.size(), v2.size()) & ~std::size_t{1};
    const double* t = v2.data();
    double a, b;
    protractorSums<1>(v1.data(), &t, n, &a, &b);
    return distanceFromSums(a, b, bound);
}

namespace {
constexpr std::size_t kSketchBlock = 16;  // points per block
// Slack on the bound for the rounding of its single-precision sums (under 1e-6); far below
// the margins between templates.
constexpr double kBoundSlack = 1e-4;
}  // namespace

GeometricRecognizer::Sketch GeometricRecognizer::sketchOf(const std::vector<double>& vector) {
    Sketch sketch;
    const std::size_t points = vector.size() / 2;
    sketch.means.reserve(2 * ((points + kSketchBlock - 1) / kSketchBlock));
    const double scale = std::sqrt(static_cast<double>(kSketchBlock));
    double leftOver = 0.0;
    for (std::size_t first = 0; first < points; first += kSketchBlock) {
        const std::size_t last = std::min(points, first + kSketchBlock);
        double mx = 0.0, my = 0.0;
        for (std::size_t k = first; k < last; ++k) {
            mx += vector[2 * k];
            my += vector[2 * k + 1];
        }
        const double n = static_cast<double>(last - first);
        mx /= n;
        my /= n;
        // A sum per block, so the blocks' additions overlap (the bound needs no exact order).
        double blockLeftOver = 0.0;
        for (std::size_t k = first; k < last; ++k) {
            const double dx = vector[2 * k] - mx, dy = vector[2 * k + 1] - my;
            blockLeftOver += dx * dx + dy * dy;
        }
        leftOver += blockLeftOver;
        // A short last block has its own basis length.
        const double s = last - first == kSketchBlock ? scale : std::sqrt(n);
        sketch.means.push_back(mx * s);
        sketch.means.push_back(my * s);
    }
    sketch.residual = std::sqrt(leftOver);
    return sketch;
}

void GeometricRecognizer::rebuildSketchTable() {
    SketchTable table;
    const std::size_t n = activeVectors.size();
    std::vector<Sketch> sketches;
    sketches.reserve(n);
    for (const auto& v : activeVectors) {
        sketches.push_back(sketchOf(v));
        if (v.size() != activeVectors.front().size() || !std::isfinite(sketches.back().residual))
            table.usable = false;
    }
    table.blocks = n ? sketches.front().means.size() / 2 : 0;
    table.x.resize(table.blocks * n);
    table.y.resize(table.blocks * n);
    for (std::size_t i = 0; i < n; ++i) {
        table.residual.push_back(sketches[i].residual);
        for (std::size_t b = 0; b < table.blocks; ++b) {
            table.x[b * n + i] = static_cast<float>(sketches[i].means[2 * b]);
            table.y[b * n + i] = static_cast<float>(sketches[i].means[2 * b + 1]);
        }
    }
    activeSketches = std::move(table);
}

int GeometricRecognizer::bestProtractorMatch(const std::vector<double>& vector,
                                             double& bestDistance) const {
    // The similarity Protractor maximises is |<a, b>| over complex point sequences. Split each
    // vector into its block means and the rest: |<a, b>| <= |<Pa, Pb>| + |a - Pa| |b - Pb|.
    // The templates with the highest bounds are matched first; after them, a template whose
    // bound is below the best similarity found so far loses for certain and is skipped.
    const std::size_t n = activeTemplates.size();
    const SketchTable& table = activeSketches;
    const Sketch stroke = sketchOf(vector);
    // A vector with a NaN or an infinity has a residual that is not finite (and every template's
    // is, or the table is not usable), so the bounds below are all finite numbers.
    bool boundsUsable = n > 0 && table.usable && activeVectors.front().size() == vector.size() &&
                        std::isfinite(stroke.residual);

    boundValues.assign(n, 0.0);
    double* const bounds = boundValues.data();
    if (boundsUsable) {
        boundScratch.assign(2 * n, 0.0f);
        float* re = boundScratch.data();
        float* im = re + n;
        for (std::size_t b = 0; b < table.blocks; ++b) {
            const float ax = static_cast<float>(stroke.means[2 * b]);
            const float ay = static_cast<float>(stroke.means[2 * b + 1]);
            const float* tx = &table.x[b * n];
            const float* ty = &table.y[b * n];
            for (std::size_t i = 0; i < n; ++i) {
                re[i] += ax * tx[i] + ay * ty[i];
                im[i] += ay * tx[i] - ax * ty[i];
            }
        }
        // In single precision too, four at a time; the slack covers it.
        for (std::size_t i = 0; i < n; ++i)
            bounds[i] = static_cast<double>(std::sqrt(re[i] * re[i] + im[i] * im[i])) +
                        stroke.residual * table.residual[i] + kBoundSlack;
    }

    int best = -1;
    bestDistance = DBL_MAX;
    double bestSimilarity = -DBL_MAX;  // the cosine of bestDistance
    // Matches the templates listed in `batch` side by side and keeps the best of them.
    const auto consider = [&](const std::size_t* batch, std::size_t count) {
        const double* vectors[kLanes] = {};
        for (std::size_t k = 0; k < count; ++k) vectors[k] = activeVectors[batch[k]].data();
        std::size_t length = vector.size();
        for (std::size_t k = 0; k < count; ++k)
            length = std::min(length, activeVectors[batch[k]].size());
        double a[kLanes] = {}, b[kLanes] = {};
        protractorSums(vector.data(), vectors, count, length & ~std::size_t{1}, a, b);
        for (std::size_t k = 0; k < count; ++k) {
            const double distance = distanceFromSums(a[k], b[k], rotationBound);
            const int index = static_cast<int>(batch[k]);
            // NaN never wins; ties go to the earlier template, as in a scan in list order.
            if (distance < bestDistance || (distance == bestDistance && index < best)) {
                bestDistance = distance;
                best = index;
                bestSimilarity = std::cos(distance);
            }
        }
    };
    std::size_t batch[kLanes];
    std::size_t count = 0;
    if (!boundsUsable) {  // degenerate input: the plain scan
        for (std::size_t i = 0; i < n; ++i) {
            batch[count++] = i;
            if (count == kLanes || i + 1 == n) consider(batch, std::exchange(count, 0));
        }
        return best;
    }

    // The most promising first, side by side: usually the winner is among them, and its
    // similarity then rules out nearly all the others.
    std::size_t first[kLanes];
    std::size_t firstCount = 0;
    for (std::size_t i = 0; i < n; ++i) {
        std::size_t at = firstCount;
        while (at > 0 && bounds[first[at - 1]] < bounds[i]) --at;
        if (at == kLanes) continue;
        if (firstCount < kLanes) ++firstCount;
        for (std::size_t k = firstCount - 1; k > at; --k) first[k] = first[k - 1];
        first[at] = i;
    }
    consider(first, firstCount);
    const auto isFirst = [&](std::size_t i) {
        return std::find(first, first + firstCount, i) != first + firstCount;
    };
    for (std::size_t i = 0; i < n; ++i) {
        if (bounds[i] < bestSimilarity || isFirst(i)) continue;
        batch[count++] = i;
        if (count == kLanes) consider(batch, std::exchange(count, 0));
    }
    if (count > 0) consider(batch, count);
    return best;
}

// ---------------------------------------------------------------------------------------------
// Settings and helpers

void GeometricRecognizer::setRotationBound(double degrees) {
    // In radians as the rest of the matcher; pi is the real one here, not the settings' 3.14.
    rotationBound = degrees > 0.0 && degrees < 90.0 ? degrees * (std::numbers::pi / 180.0) : 0.0;
}

void GeometricRecognizer::setRotationInvariance(bool ignoreRotation) {
    rotationInvariant = ignoreRotation;
    searchAngleRange = rotationInvariant ? 45.0 : 15.0;
}

Point2D GeometricRecognizer::CalcStartUnitVector(const Path2D& points, double index) {
    if (points.empty()) return Point2D(NAN, NAN);
    std::size_t i = index > 0.0 ? static_cast<std::size_t>(index) : 0;
    i = std::min(i, points.size() - 1);
    const Point2D v(points[i].x - points[0].x, points[i].y - points[0].y);
    const double length = std::sqrt(v.x * v.x + v.y * v.y);
    return Point2D(v.x / length, v.y / length);
}

double GeometricRecognizer::AngleBetweenUnitVectors(Point2D v1, Point2D v2) {
    double n = v1.x * v2.x + v1.y * v2.y;
    if (n < -1.0 || n > 1.0) n = Round(n, 5);  // a rounding overshoot of +-1
    return std::acos(n);
}

double GeometricRecognizer::Round(double n, double d) {
    const double p = std::pow(10.0, d);
    return std::round(n * p) / p;
}

double GeometricRecognizer::Deg2Rad(double d) {
    return d * kPi / 180.0;
}

double GeometricRecognizer::Rad2Deg(double r) {
    return r * 180.0 / kPi;
}

// ---------------------------------------------------------------------------------------------
// Templates and activation

std::vector<GestureTemplate> GeometricRecognizer::builtInTemplates() {
    std::vector<GestureTemplate> templates;
    for (const BuiltIn& t : kBuiltIns) templates.emplace_back(t.name, t.draw());
    for (GestureTemplate& t : SampleGestures::getFurtherDrawings())
        templates.push_back(std::move(t));
    return templates;
}

void GeometricRecognizer::loadTemplates() {
    for (const BuiltIn& t : kBuiltIns) addToTemplate(t.name, t.draw(), true);
    // Each further drawing is one order of writing a letter: loaded as drawn, not reversed.
    for (GestureTemplate& t : SampleGestures::getFurtherDrawings())
        addToTemplate(std::move(t.name), std::move(t.points), false);
}

void GeometricRecognizer::addToTemplate(std::string name, Path2D points, bool withReverse) {
    if (withReverse) {
        Path2D reversed(points.rbegin(), points.rend());
        addTemplate(name, std::move(points));
        addTemplate(name + kReverseSuffix, std::move(reversed));
    } else {
        addTemplate(std::move(name), std::move(points));
    }
}

int GeometricRecognizer::addTemplate(std::string name, Path2D points) {
    loadedTemplates.emplace_back(std::move(name), normalizePath(std::move(points)));
    return 0;
}

void GeometricRecognizer::activateTemplates(std::vector<std::string> templateNames) {
    for (const GestureTemplate& t : loadedTemplates) {
        if (!inTemplates(t.name, templateNames)) continue;
        activeTemplates.push_back(t);
        activeVectors.push_back(vectorize(t.points));
    }
    rebuildSketchTable();
    rebuildSecondLookTable();
}

void GeometricRecognizer::activateTemplatesAll() {
    std::vector<std::string> names;
    for (const BuiltIn& t : kBuiltIns) addTemplateToActivateList(t.name, names, true);
    activateTemplates(std::move(names));
}

void GeometricRecognizer::addTemplateToActivateList(std::string name,
                                                    std::vector<std::string>& list,
                                                    bool withReverse) {
    list.push_back(name);
    if (withReverse) list.push_back(name + kReverseSuffix);
}

bool GeometricRecognizer::inTemplates(std::string name, std::vector<std::string> list) {
    return std::find(list.begin(), list.end(), name) != list.end();
}

// ---------------------------------------------------------------------------------------------
// Multistroke

int GeometricRecognizer::addMultiStrokesTemplate(std::string name, MultiStrokePath strokes) {
    multiStrokeTemplates.emplace_back(std::move(name), std::move(strokes));
    return 0;
}

void GeometricRecognizer::loadMultistrokeTemplates() {
    for (const MultiBuiltIn& t : kMultiBuiltIns) addMultiStrokesTemplate(t.name, t.draw());
}

void GeometricRecognizer::activateMultiStrokesTemplates(std::vector<std::string> templateNames) {
    writeOutputLine("No. of templates in Multi-Stroke database " +
                    std::to_string(multiStrokeTemplates.size()));
    for (const MultipleStrokeGestureTemplate& t : multiStrokeTemplates) {
        if (!inTemplates(t.name, templateNames)) continue;
        activeMultiStrokeTemplates.push_back(t);
        strokeOrders.clear();
        strokeOrder.clear();
        for (std::size_t i = 0; i < t.strokes.size(); ++i)
            strokeOrder.push_back(static_cast<int>(i));
        HeapPermute(static_cast<int>(t.strokes.size()));
        const std::vector<Path2D> unistrokes = MakeUnistrokes(t.strokes);
        currentUnistrokes.clear();
        for (const Path2D& u : unistrokes) UnistrokeTemplate(u, t.name);
        multiStrokeUnistrokes.push_back(currentUnistrokes);
    }
}

void GeometricRecognizer::HeapPermute(int n) {
    if (n == 1) {
        strokeOrders.push_back(strokeOrder);
        return;
    }
    for (int i = 0; i < n; ++i) {
        HeapPermute(n - 1);
        if (n % 2 == 1)
            std::swap(strokeOrder[0], strokeOrder[n - 1]);
        else
            std::swap(strokeOrder[i], strokeOrder[n - 1]);
    }
}

std::vector<Path2D> GeometricRecognizer::MakeUnistrokes(MultiStrokePath strokes) {
    std::vector<Path2D> unistrokes;
    for (const std::vector<int>& order : strokeOrders) {
        const std::size_t k = order.size();
        for (std::size_t b = 0; b < (std::size_t{1} << k); ++b) {
            Path2D unistroke;
            for (std::size_t i = 0; i < k; ++i) {
                const std::size_t index = static_cast<std::size_t>(order[i]);
                if (index >= strokes.size()) continue;  // an order made for another template
                const Path2D& stroke = strokes[index];
                if ((b >> i) & 1U)
                    unistroke.insert(unistroke.end(), stroke.rbegin(), stroke.rend());
                else
                    unistroke.insert(unistroke.end(), stroke.begin(), stroke.end());
            }
            unistrokes.push_back(std::move(unistroke));
        }
    }
    return unistrokes;
}

Path2D GeometricRecognizer::UnistrokeTemplate(Path2D points, std::string name) {
    Path2D normalized = normalizePath(std::move(points));
    const Point2D startUnitVector = CalcStartUnitVector(normalized, startAngleIndex);
    std::vector<double> vector = vectorize(normalized);
    currentUnistrokes.emplace_back(std::move(name), normalized, startUnitVector, std::move(vector));
    return normalized;
}

Path2D GeometricRecognizer::CombineStrokes(MultiStrokePath strokes) {
    Path2D points;
    for (const Path2D& stroke : strokes) points.insert(points.end(), stroke.begin(), stroke.end());
    return points;
}

RecognitionResult GeometricRecognizer::Multirecognize(MultiStrokePath strokes,
                                                      const std::string& method) {
    const bool useProtractor = method == "protractor";
    if (useProtractor) writeOutputLine("using protactor");

    Path2D points = CombineStrokes(std::move(strokes));
    if (multiStrokeUnistrokes.empty()) {
        writeOutputLine("No templates loaded so no symbols to match.");
        return RecognitionResult("Unknown", 0.0);
    }

    points = normalizePath(std::move(points));
    const Point2D startUnitVector = CalcStartUnitVector(points, startAngleIndex);
    const std::vector<double> vector = vectorize(points);

    double bestDistance = DBL_MAX;
    int indexOfBestMatch = -1;
    for (std::size_t i = 0; i < multiStrokeUnistrokes.size(); ++i) {
        for (const GestureTemplate& u : multiStrokeUnistrokes[i]) {
            // NaN (a degenerate start direction) fails the test as well.
            if (!(AngleBetweenUnitVectors(startUnitVector, u.startUnitVector) <=
                  angleSimilarityThreshold))
                continue;
            double distance;
            if (useProtractor) {
                writeOutputLine("using protactor");
                distance = cosineDistance(vector, u.vector, 0.0);
            } else {
                distance = distanceAtBestAngle(points, u);
            }
            if (distance < bestDistance) {
                bestDistance = distance;
                indexOfBestMatch = static_cast<int>(i);
            }
        }
    }

    return answer(
        indexOfBestMatch < 0 ? nullptr : &multiStrokeUnistrokes[indexOfBestMatch].front().name,
        bestDistance, useProtractor);
}

}  // namespace DollarRecognizer
