// The matcher: normalisation, the two distance measures, the rules of recognize().
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>

#include "RecognizerTestUtil.h"
#include "recognizer/GeometricRecognizer.h"
#include "recognizer/ShapeTypes.h"

using namespace DollarRecognizer;
using namespace bwtest;

namespace {

TEST(Resample, AnyStrokeOfPositiveLengthBecomes192PointsFromFirstToLast) {
    GeometricRecognizer r;
    const Path2D strokes[] = {
        straight({0, 0}, {100, 0}, 2),
        straight({10, 10}, {10, 400}, 37),
        polyline({{0, 0}, {50, 80}, {100, 0}, {150, 80}}, 7),
        polyline({{5, 5}, {5.5, 5.25}, {900, 3}, {1, 700}}, 3),
    };
    for (const Path2D& s : strokes) {
        const Path2D out = r.resample(s);
        ASSERT_EQ(out.size(), 192u);
        EXPECT_EQ(out.front().x, s.front().x);
        EXPECT_EQ(out.front().y, s.front().y);
        EXPECT_NEAR(out.back().x, s.back().x, 1e-6);
        EXPECT_NEAR(out.back().y, s.back().y, 1e-6);
    }
}

// Strokes no finger draws, at scales where squared steps underflow or overflow or where the
// steps are a few units in the last place of the coordinates: still exactly 192 points, from
// the first point to the last, all finite.
TEST(Resample, DegenerateStrokesStillBecome192Points) {
    const auto scaledBy = [](Path2D p, double k) {
        for (Point2D& q : p) q = Point2D(q.x * k, q.y * k);
        return p;
    };
    // A zigzag of 30 points whose steps are one to three ulps of 1.0 (about 2e-16).
    Path2D ulps;
    double x = 1.0, y = 1.0;
    for (int i = 0; i < 30; ++i) {
        ulps.emplace_back(x, y);
        for (int k = 0; k < 1 + i % 3; ++k) x = std::nextafter(x, 2.0);
        y = i % 2 ? 1.0 : std::nextafter(1.0, 2.0);
    }
    std::mt19937 rng(3);
    const Path2D speck = jitter(straight({1e3, 1e3}, {1e3, 1e3}, 40), rng, 1e-13);
    const Path2D zigzag = polyline({{0, 0}, {50, 80}, {100, 0}, {150, 80}}, 7);
    struct Case {
        const char* what;
        Path2D stroke;
    };
    const Case cases[] = {
        {"steps of an ulp", ulps},
        {"1e-16 of its own size", speck},
        {"near 1e-161", scaledBy(zigzag, 1e-163)},
        {"denormal", scaledBy(zigzag, 1e-320)},
        {"huge", scaledBy(zigzag, 1e300)},
        {"across the whole double range",
         Path2D{{-1.5e308, 0}, {-0.5e308, 0.3e308}, {0.5e308, 0.6e308}, {1.5e308, 1e308}}},
        {"all points equal", Path2D(12, Point2D(5, 5))},
        {"one point", Path2D(1, Point2D(-3, 7))},
        {"two equal points", Path2D(2, Point2D(0, 0))},
        {"two points a denormal apart", Path2D{{0, 0}, {4.9e-324, 0}}},
    };
    GeometricRecognizer r;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Path2D out = r.resample(c.stroke);
        EXPECT_EQ(out.size(), 192u);
        if (out.size() != 192u) continue;
        EXPECT_EQ(out.front().x, c.stroke.front().x);
        EXPECT_EQ(out.front().y, c.stroke.front().y);
        EXPECT_EQ(out.back().x, c.stroke.back().x);
        EXPECT_EQ(out.back().y, c.stroke.back().y);
        for (const Point2D& p : out) EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y));
    }
}

TEST(Resample, SpacesPointsEvenlyAlongThePath) {
    GeometricRecognizer r;
    const Path2D out = r.resample(polyline({{0, 0}, {300, 0}, {300, 100}}, 5));
    const double step = 400.0 / 191.0;
    for (std::size_t i = 1; i < out.size(); ++i) {
        const double d = r.getDistance(out[i - 1], out[i]);
        // A corner cuts its step short; every other step is the interval.
        EXPECT_LE(d, step + 1e-9);
        if (out[i - 1].x < 299 || out[i].y > 1) continue;
        EXPECT_NEAR(d, step, 1e-9);
    }
}

TEST(Normalize, StretchesWidthAndHeightIndependentlyThenCentres) {
    GeometricRecognizer r;
    // A stroke a fifth as tall as it is wide is two-dimensional: each side goes to 250.
    const Path2D wide = polyline({{100, 500}, {700, 700}, {1100, 500}});
    const Rectangle box = r.boundingBox(r.scaleToSquare(wide));
    EXPECT_NEAR(box.width, 250.0, 1e-9);
    EXPECT_NEAR(box.height, 250.0, 1e-9);

    const Path2D normalized = r.normalizePath(wide);
    const Point2D c = r.centroid(normalized);
    EXPECT_NEAR(c.x, 0.0, 1e-9);
    EXPECT_NEAR(c.y, 0.0, 1e-9);
    EXPECT_EQ(normalized.size(), 192u);
}

TEST(Normalize, ThinStrokesKeepTheirProportions) {
    GeometricRecognizer r;
    struct Case {
        const char* what;
        Path2D stroke;
        double width, height;  // after scaling
    };
    const Case cases[] = {
        // A tenth as tall as wide: one factor for both sides.
        {"flat wobble", polyline({{100, 500}, {700, 560}, {1100, 500}}), 250.0, 15.0},
        {"no height", straight({10, 300}, {510, 300}, 20), 250.0, 0.0},
        {"no width", straight({40, 10}, {40, 410}, 20), 0.0, 250.0},
        // Just above the line between the two: each side on its own again.
        {"a sixth as tall", polyline({{0, 0}, {300, 100}, {600, 0}}), 250.0, 250.0},
    };
    for (const Case& c : cases) {
        const Rectangle box = r.boundingBox(r.scaleToSquare(c.stroke));
        EXPECT_NEAR(box.width, c.width, 1e-9) << c.what;
        EXPECT_NEAR(box.height, c.height, 1e-9) << c.what;
    }
}
TEST(Normalize, LeavesTheCallersPathAlone) {
    GeometricRecognizer r;
    const Path2D original = polyline({{0, 0}, {40, 90}, {80, 0}});
    Path2D copy = original;
    r.normalizePath(copy);
    r.rotateBy(copy, 0.5);
    ASSERT_EQ(copy.size(), original.size());
    for (std::size_t i = 0; i < copy.size(); ++i) EXPECT_EQ(copy[i].x, original[i].x);
}

TEST(Geometry, BasicMeasures) {
    GeometricRecognizer r;
    EXPECT_DOUBLE_EQ(r.getDistance({0, 0}, {3, 4}), 5.0);
    EXPECT_DOUBLE_EQ(r.pathLength(polyline({{0, 0}, {3, 4}, {3, 10}}, 2)), 11.0);
    EXPECT_EQ(r.pathLength({{1, 1}}), 0.0);
    const Rectangle b = r.boundingBox({{2, 7}, {-1, 3}, {5, 4}});
    EXPECT_EQ(b.x, -1);
    EXPECT_EQ(b.y, 3);
    EXPECT_EQ(b.width, 6);
    EXPECT_EQ(b.height, 4);
    // A quarter turn about the centroid.
    const Path2D turned = r.rotateBy({{0, 0}, {2, 0}}, M_PI / 2);
    EXPECT_NEAR(turned[0].x, 1, 1e-12);
    EXPECT_NEAR(turned[0].y, -1, 1e-12);
    EXPECT_NEAR(turned[1].y, 1, 1e-12);
}

TEST(Angles, PiIsTakenAs3Point14) {
    GeometricRecognizer r;
    struct Case {
        double degrees, radians;
    };
    for (const Case& c : {Case{180, 3.14}, Case{15, 0.26166666666666666}, Case{45, 0.785},
                          Case{2, 0.03488888888888889}, Case{30, 0.5233333333333333}}) {
        EXPECT_EQ(r.Deg2Rad(c.degrees), c.radians) << c.degrees;
    }
    EXPECT_EQ(r.Rad2Deg(3.14), 180.0);
    EXPECT_EQ(r.getSearchAngleRange(), 15.0);
    r.setRotationInvariance(true);
    EXPECT_EQ(r.getSearchAngleRange(), 45.0);
}

TEST(Angles, RoundedDotProductAboveOneGivesZeroNotNaN) {
    GeometricRecognizer r;
    // Find a unit vector whose dot product with itself rounds above 1.
    bool found = false;
    for (int k = 1; k < 100000 && !found; ++k) {
        const double a = k * 0.001;
        const Point2D v(std::cos(a), std::sin(a));
        if (v.x * v.x + v.y * v.y <= 1.0) continue;
        found = true;
        EXPECT_EQ(r.AngleBetweenUnitVectors(v, v), 0.0);
    }
    ASSERT_TRUE(found);
    EXPECT_NEAR(r.AngleBetweenUnitVectors({1, 0}, {0, 1}), M_PI / 2, 1e-12);
    EXPECT_EQ(r.Round(2.5, 0), 3.0);
    EXPECT_EQ(r.Round(-2.5, 0), -3.0);
    EXPECT_EQ(r.Round(1.234567, 3), 1.235);
}

TEST(Protractor, VectorsAreUnitAndDistanceIsRotationFree) {
    GeometricRecognizer r;
    const Path2D shape = r.normalizePath(polyline({{0, 0}, {60, 120}, {200, 30}}));
    const std::vector<double> v = r.vectorize(shape);
    double sum = 0;
    for (double x : v) sum += x * x;
    EXPECT_NEAR(sum, 1.0, 1e-12);
    // The same shape turned by 0.7 rad (about its centroid, here the origin) is 0 apart.
    const std::vector<double> turned = r.vectorize(r.rotateBy(shape, 0.7));
    EXPECT_NEAR(r.optimalCosineDistance(v, turned), 0.0, 1e-6);
    // Different lengths: only the common part is read.
    std::vector<double> shorter(v.begin(), v.begin() + 100);
    EXPECT_FALSE(std::isnan(r.optimalCosineDistance(v, shorter)));
    // The bounded flag leaves a vector of unit length too.
    double bounded = 0;
    for (double x : r.Vectorize(shape, true)) bounded += x * x;
    EXPECT_NEAR(bounded, 1.0, 1e-12);
}

// With a rotation bound, Protractor turns the stroke by the best angle within the bound: a copy
// turned further than the bound is as far from the original as the turn beyond the bound.
TEST(Protractor, ARotationBoundStopsTheTurnAtTheBound) {
    GeometricRecognizer r;
    const Path2D shape = r.normalizePath(polyline({{0, 0}, {60, 120}, {200, 30}}));
    const std::vector<double> v = r.vectorize(shape);
    const double degree = std::acos(-1.0) / 180.0;
    struct Case {
        double bound, turn, distance;  // degrees
    };
    for (const Case& c : {Case{45, 60, 15}, Case{45, -60, 15}, Case{45, 30, 0}, Case{45, 120, 75},
                          Case{45, -170, 125}, Case{10, 25, 15}, Case{0, 60, 0}, Case{90, 80, 0}}) {
        SCOPED_TRACE(testing::Message() << "bound " << c.bound << ", turned " << c.turn);
        r.setRotationBound(c.bound);
        const std::vector<double> turned = r.vectorize(r.rotateBy(shape, c.turn * degree));
        EXPECT_NEAR(r.optimalCosineDistance(v, turned), c.distance * degree, 1e-6);
        EXPECT_NEAR(r.optimalCosineDistance(turned, v), c.distance * degree, 1e-6);
    }
    // Unbounded again: the closed form as before, the copy 0 apart.
    r.setRotationBound(0);
    EXPECT_NEAR(r.optimalCosineDistance(v, r.vectorize(r.rotateBy(shape, 60 * degree))), 0.0, 1e-6);
    EXPECT_EQ(GeometricRecognizer().getRotationBound(), 0.0);
}

// A recognizer holding exactly the given templates, all active.
GeometricRecognizer withTemplates(std::initializer_list<std::pair<const char*, Path2D>> ts) {
    GeometricRecognizer r;
    std::vector<std::string> names;
    for (const auto& [name, path] : ts) {
        r.addTemplate(name, path);
        names.push_back(name);
    }
    r.activateTemplates(names);
    return r;
}

TEST(Recognize, NoActiveTemplatesIsUnknownWithZero) {
    GeometricRecognizer r;
    r.activateTemplatesAll();  // nothing loaded yet: nothing to activate
    CaptureOutput out;
    const RecognitionResult res = r.recognize(polyline({{0, 0}, {10, 20}, {20, 0}}), "protractor");
    EXPECT_EQ(res.name, "Unknown");
    EXPECT_EQ(res.score, 0.0);
    EXPECT_EQ(out.text(), "No templates loaded so no symbols to match.\n");
}

TEST(Recognize, OneDimensionalStrokesAreLinesAndOnlyASinglePlaceIsUnknown) {
    GeometricRecognizer r;
    r.loadTemplates();
    r.activateTemplatesAll();
    struct Case {
        const char* what;
        Path2D stroke;
        bool level;  // the golden-section search turns a stroke by no more than 15 degrees
    };
    const Case lines[] = {
        {"flat", straight({10, 300}, {500, 300}, 20), true},
        {"flat, right to left", straight({500, 300}, {10, 300}, 20), true},
        {"vertical", straight({40, 10}, {40, 600}, 20), false},
        {"diagonal", straight({100, 100}, {400, 400}, 20), false},
        {"slightly sloped", straight({100, 300}, {500, 330}, 25), true},
        {"one point high", polyline({{100, 300}, {250, 301}, {400, 300}, {550, 301}}), true},
        {"two points, flat", polyline({{0, 0}, {300, 0}}, 2), true},
    };
    for (const char* method : {"protractor", "golden"}) {
        for (const Case& c : lines) {
            if (!c.level && std::strcmp(method, "protractor") != 0) continue;
            CaptureOutput out;
            const RecognitionResult res = r.recognize(c.stroke, method);
            EXPECT_EQ(shapeTypeOfName(res.name), 4) << c.what << " " << method << ": " << res.name;
            EXPECT_TRUE(std::isfinite(res.score)) << c.what;
            EXPECT_EQ(out.text(), "") << c.what;
        }
        // A stroke that never leaves one place has no size to scale: every distance is NaN.
        CaptureOutput out;
        const RecognitionResult res = r.recognize(Path2D(8, Point2D(5, 5)), method);
        EXPECT_EQ(res.name, "Unknown") << method;
        EXPECT_EQ(res.score, 1.0);
        EXPECT_EQ(out.text(), "Couldn't find a good match.\n");
    }
}
TEST(Recognize, TiesKeepTheEarlierTemplate) {
    const Path2D shape = polyline({{0, 0}, {50, 100}, {100, 0}});
    const Path2D stroke = polyline({{0, 0}, {45, 90}, {100, 10}});
    for (const char* method : {"protractor", "golden"}) {
        GeometricRecognizer ab = withTemplates({{"a", shape}, {"b", shape}});
        GeometricRecognizer ba = withTemplates({{"b", shape}, {"a", shape}});
        EXPECT_EQ(ab.recognize(stroke, method).name, "a") << method;
        EXPECT_EQ(ba.recognize(stroke, method).name, "b") << method;
    }
}

TEST(Recognize, MethodNameIsComparedExactly) {
    const Path2D shape = polyline({{0, 0}, {50, 100}, {100, 0}});
    const Path2D stroke = polyline({{0, 0}, {45, 90}, {100, 10}});
    GeometricRecognizer r = withTemplates({{"caret", shape}});
    const GestureTemplate t = r.getActiveTemplates()[0];
    const Path2D n = r.normalizePath(stroke);

    const double protractor = 1.0 / r.optimalCosineDistance(r.vectorize(n), r.vectorize(t.points));
    const double golden = 1.0 - r.distanceAtBestAngle(n, t) / 176.7766952966369;
    EXPECT_EQ(r.recognize(stroke, "protractor").score, protractor);
    for (const char* other : {"Protractor", "PROTRACTOR", "protractor ", "", "dollar"})
        EXPECT_EQ(r.recognize(stroke, other).score, golden) << '"' << other << '"';
}

TEST(Recognize, ExactMatchScoresTheLargestDouble) {
    // Look for a stroke whose vector meets its own at a cosine of exactly 1 (distance 0).
    bool found = false;
    for (int k = 1; k < 200 && !found; ++k) {
        const Path2D stroke = polyline({{0, 0}, {10, static_cast<double>(k)}, {20, 0}});
        GeometricRecognizer r = withTemplates({{"self", stroke}});
        const std::vector<double> v = r.vectorize(r.getActiveTemplates()[0].points);
        if (r.optimalCosineDistance(v, v) != 0.0) continue;
        found = true;
        const RecognitionResult res = r.recognize(stroke, "protractor");
        EXPECT_EQ(res.name, "self");
        EXPECT_EQ(res.score, DBL_MAX);
    }
    ASSERT_TRUE(found);
}

TEST(Recognize, EveryBuiltInDrawingReadsAsItsOwnShape) {
    // A stroke that is exactly a template meets it at a cosine that rounding can push a hair
    // past 1; it must still be the nearest (it used to read as another shape: circle as
    // square1, triangle as circle, z as f1, star as m1).
    GeometricRecognizer r;
    r.loadTemplates();
    r.activateTemplatesAll();
    int selfMatches = 0;
    for (const GestureTemplate& t : GeometricRecognizer::builtInTemplates()) {
        SCOPED_TRACE(t.name);
        const RecognitionResult res = r.recognize(t.points, "protractor");
        EXPECT_EQ(shapeTypeOfName(res.name), shapeTypeOfName(t.name));
        EXPECT_FALSE(std::isnan(r.optimalCosineDistance(r.vectorize(r.normalizePath(t.points)),
                                                        r.vectorize(r.normalizePath(t.points)))));
        selfMatches += res.score == DBL_MAX;
    }
    EXPECT_GT(selfMatches, 0);
}

// The plain scan of the description, written out here, against the real matcher: same winner,
// same score to the last bit, for jittered copies of every built-in drawing in both directions.
TEST(Recognize, SkippingTemplatesNeverChangesTheAnswer) {
  // Unbounded, and with the rotation bound the game plays with.
  for (const double bound : {0.0, 45.0}) {
    SCOPED_TRACE(testing::Message() << "rotation bound " << bound);
    GeometricRecognizer r;
    r.setRotationBound(bound);
    r.loadTemplates();
    r.activateTemplatesAll();
    const auto& active = r.getActiveTemplates();
    std::vector<std::vector<double>> vectors;
    for (const auto& t : active) vectors.push_back(r.vectorize(t.points));

    std::mt19937 rng(7);
    std::size_t checked = 0;
    for (const GestureTemplate& raw : GeometricRecognizer::builtInTemplates()) {
        for (double amount : {2.0, 9.0, 25.0}) {
            for (bool reverse : {false, true}) {
                Path2D stroke = jitter(raw.points, rng, amount, 0.7, {13, -40});
                if (reverse) stroke = reversed(stroke);
                const std::vector<double> v = r.vectorize(r.normalizePath(stroke));
                double best = DBL_MAX;
                int index = -1;
                for (std::size_t i = 0; i < active.size(); ++i) {
                    const double d = r.optimalCosineDistance(v, vectors[i]);
                    if (d < best) {
                        best = d;
                        index = static_cast<int>(i);
                    }
                }
                ASSERT_GE(index, 0);
                const RecognitionResult res = r.recognize(stroke, "protractor");
                EXPECT_EQ(res.name, active[index].name);
                const double expected = 1.0 / best;
                EXPECT_EQ(std::memcmp(&res.score, &expected, sizeof expected), 0)
                    << raw.name << " " << res.score << " vs " << expected;
                ++checked;
            }
        }
    }
    EXPECT_EQ(checked, GeometricRecognizer::builtInTemplates().size() * 6);
  }
}

// An arc of the unit circle scaled by `radius` about (cx, cy), in screen coordinates (y down),
// from angle a0 to a1 in degrees.
Path2D arc(double cx, double cy, double radius, double a0, double a1, int n = 60) {
    Path2D p;
    const double degree = std::acos(-1.0) / 180.0;
    for (int i = 0; i < n; ++i) {
        const double a = (a0 + (a1 - a0) * i / (n - 1)) * degree;
        p.emplace_back(cx + radius * std::cos(a), cy + radius * std::sin(a));
    }
    return p;
}

Path2D joined(Path2D a, const Path2D& b) {
    a.insert(a.end(), b.begin() + 1, b.end());
    return a;
}

// A c: from the upper right, counter-clockwise round to the lower right.
Path2D openC() { return arc(0, 0, 100, -45, -315); }
// The c carried on from its lower end back across its own lower arc.
Path2D cCrossingItself() { return joined(openC(), straight({70.7, 70.7}, {-140, 20}, 20)); }

TEST(SecondLook, CrossingCountsOnlyALoopOfASixthOfTheStroke) {
    GeometricRecognizer r;
    struct Case {
        const char* what;
        Path2D stroke;
        bool crosses;
    };
    const Case cases[] = {
        {"a c", openC(), false},
        {"a c carried back across itself", cCrossingItself(), true},
        {"a ribbon: its two diagonals cross, a third of it between",
         polyline({{0, 0}, {100, 100}, {100, 0}, {0, 100}}), true},
        // A flick of a twentieth of the stroke back across its own end is no loop.
        {"a stem with a flick across its foot", polyline({{0, 0}, {0, 400}, {8, 390}, {-8, 394}}),
         false},
        {"a zig-zag touching nothing", polyline({{0, 0}, {50, 100}, {100, 0}, {150, 100}}), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(GeometricRecognizer::crossesItself(r.normalizePath(c.stroke)), c.crosses);
    }
}

// A stroke read as a c (or a backward three) that crosses itself goes to the nearest f when that
// f is nearer than the ratio times the c; nothing else is looked at again.
TEST(SecondLook, ACrossingStrokeReadAsACGoesToAnFWithinTheRatio) {
    const Path2D f = polyline({{150, 20}, {110, 0}, {80, 20}, {80, 300}, {40, 150}, {150, 150}});
    GeometricRecognizer onlyC = withTemplates({{"c", openC()}});
    GeometricRecognizer onlyF = withTemplates({{"f", f}});
    const Path2D crossing = cCrossingItself();
    const double toC = 1.0 / onlyC.recognize(crossing, "protractor").score;
    const RecognitionResult asF = onlyF.recognize(crossing, "protractor");
    const double toF = 1.0 / asF.score;
    ASSERT_LT(toC, toF);  // read as the c without the second look

    for (const char* winner : {"c", "three_backward1"}) {
        SCOPED_TRACE(winner);
        GeometricRecognizer r = withTemplates({{winner, openC()}, {"f", f}});
        EXPECT_EQ(r.getCrossingRatio(), 0.0);  // off unless asked for
        EXPECT_EQ(r.recognize(crossing, "protractor").name, winner);
        r.setCrossingRatio(toF / toC * (1 - 1e-9));  // the f just outside the ratio
        EXPECT_EQ(r.recognize(crossing, "protractor").name, winner);
        r.setCrossingRatio(toF / toC * (1 + 1e-9));  // just inside
        const RecognitionResult looked = r.recognize(crossing, "protractor");
        EXPECT_EQ(looked.name, "f");
        EXPECT_EQ(looked.score, asF.score);  // scored at the f's distance
        // A c that does not cross itself stays a c however wide the ratio.
        r.setCrossingRatio(1e9);
        EXPECT_EQ(r.recognize(arc(0, 0, 100, -30, -320), "protractor").name, winner);
    }
    // Only a c or a backward three is looked at again.
    GeometricRecognizer six = withTemplates({{"six", openC()}, {"f", f}});
    six.setCrossingRatio(1e9);
    EXPECT_EQ(six.recognize(crossing, "protractor").name, "six");
    for (const double off : {0.0, -1.0, std::nan("")}) {
        six.setCrossingRatio(off);
        EXPECT_EQ(six.getCrossingRatio(), 0.0);
    }
}

// The second look skips an f only when a bound proves it too far: on wobbly strokes, where the
// coarse summaries leave much out, an f just within the ratio is still found, and it is the
// nearest f.
TEST(SecondLook, AnFJustWithinTheRatioIsNeverSkipped) {
    std::mt19937 rng(21);
    const Path2D f = polyline({{150, 20}, {110, 0}, {80, 20}, {80, 300}, {40, 150}, {150, 150}});
    const Path2D fs[] = {jitter(f, rng, 4), jitter(f, rng, 12), jitter(f, rng, 25)};
    GeometricRecognizer onlyF = withTemplates({{"f", fs[0]}, {"f1", fs[1]}, {"f_reverse", fs[2]}});
    int looked = 0;
    for (const double wobble : {2.0, 8.0, 16.0, 30.0}) {
        for (int copy = 0; copy < 10; ++copy) {
            const Path2D stroke = jitter(cCrossingItself(), rng, wobble);
            GeometricRecognizer onlyC = withTemplates({{"c", openC()}});
            const double toC = 1.0 / onlyC.recognize(stroke, "protractor").score;
            const RecognitionResult nearestF = onlyF.recognize(stroke, "protractor");
            const double toF = 1.0 / nearestF.score;
            if (!(toC < toF) || !GeometricRecognizer::crossesItself(onlyC.normalizePath(stroke)))
                continue;
            SCOPED_TRACE(testing::Message() << "wobble " << wobble << ", copy " << copy);
            ++looked;
            GeometricRecognizer r =
                withTemplates({{"c", openC()}, {"f", fs[0]}, {"f1", fs[1]}, {"f_reverse", fs[2]}});
            r.setCrossingRatio(toF / toC * (1 + 1e-9));
            const RecognitionResult got = r.recognize(stroke, "protractor");
            EXPECT_EQ(got.name, nearestF.name);
            EXPECT_EQ(got.score, nearestF.score);
        }
    }
    EXPECT_GE(looked, 8);
}

}  // namespace
