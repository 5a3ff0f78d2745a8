// The player's own drawings beside the built-in templates: what may be kept, that no drawings
// leave every answer as it was, and that a kept drawing takes the strokes it resembles.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "RecognizerTestUtil.h"
#include "recognizer/CommonLibTouchRecognizer.h"
#include "recognizer/GeometricRecognizer.h"
#include "recognizer/PersonalDrawings.h"
#include "recognizer/ShapeTypes.h"

using namespace DollarRecognizer;
using namespace bwtest;

namespace {

// Quarters survive the front end's single-precision scene points exactly.
Path2D quarters(Path2D p) {
    // Scaling by 4, rounding and dividing back snaps each coordinate to the nearest 0.25: 10.3
    // becomes 41.2, then 41, then 10.25. At screen sizes a float holds such a value exactly, and
    // so it does 1024 minus it.
    for (Point2D& q : p) q = Point2D(std::round(q.x * 4) / 4, std::round(q.y * 4) / 4);
    return p;
}

// Strokes of many kinds, screen coordinates.
std::vector<Path2D> sampleStrokes() {
    // The fixed seed gives the same strokes on every run. Each built-in template yields two, one
    // in its own direction and one reversed, and two hand-written strokes follow, so back() is the
    // four-point zigzag.
    std::mt19937 rng(11);
    std::vector<Path2D> strokes;
    for (const GestureTemplate& t : GeometricRecognizer::builtInTemplates()) {
        strokes.push_back(quarters(jitter(t.points, rng, 6.0, 0.8, {30, -20})));
        strokes.push_back(quarters(reversed(jitter(t.points, rng, 9.0, 1.3))));
    }
    strokes.push_back(
        quarters(polyline({{100, 100}, {100, 300}, {160, 160}, {220, 300}, {220, 100}})));
    strokes.push_back(quarters(polyline({{0, 0}, {50, 80}, {100, 0}, {150, 80}}, 7)));
    return strokes;
}

// Scene points have y pointing up, so a screen y of 300 becomes 724. Callers must pass
// flipY(1024.0f) to the front end, with the same height, to get the screen stroke back.
std::vector<ScenePoint> asScenePoints(const Path2D& screen) {
    std::vector<ScenePoint> out;
    for (const Point2D& p : screen)
        out.push_back({static_cast<float>(p.x), static_cast<float>(1024.0 - p.y)});
    return out;
}

// Scores are compared by their bytes, which is stricter than ==: 0.0 and -0.0 differ, while two
// NaNs with the same bits match.
bool sameAnswer(const RecognitionResult& a, const RecognitionResult& b) {
    return a.name == b.name && std::memcmp(&a.score, &b.score, sizeof a.score) == 0;
}

class PersonalFrontEnd : public ::testing::Test {
  protected:
    // The kept drawings are static state shared by the whole process. Clearing them here keeps
    // them out of later tests even when an ASSERT leaves a test early.
    void TearDown() override { CommonLibTouchRecognizer::setPersonalDrawings({}); }
};

TEST_F(PersonalFrontEnd, WithoutDrawingsEveryAnswerIsTheBuiltInOneToTheBit) {
    // The game's recognizer: the built-in drawings with the game's rotation bound.
    GeometricRecognizer plain;
    CommonLibTouchRecognizer::loadForPlay(plain, {});
    GeometricRecognizer viaEmptyList;
    viaEmptyList.setRotationBound(CommonLibTouchRecognizer::kRotationBoundDegrees);
    // A new recognizer starts with no rotation bound and a crossing ratio of 0, so both must be
    // set by hand to match what loadForPlay gave the plain one.
    viaEmptyList.setCrossingRatio(plain.getCrossingRatio());
    loadTemplatesWithPersonalDrawings(viaEmptyList, {});
    EXPECT_EQ(viaEmptyList.getActiveTemplates().size(), plain.getActiveTemplates().size());

    const std::vector<Path2D> strokes = sampleStrokes();
    // Before any drawing, with some, and after they are forgotten.
    for (const char* stage : {"never kept", "forgotten"}) {
        // The first pass runs before this test has kept anything. The second runs after the block
        // below has set two drawings and cleared them, so leftover state would show up as a
        // changed answer.
        for (const Path2D& s : strokes) {
            const RecognitionResult expected = plain.recognize(s, "protractor");
            const RecognitionResult got = CommonLibTouchRecognizer::uniStrokeRecognizer(
                asScenePoints(s), CommonLibTouchRecognizer::flipY(1024.0f));
            ASSERT_TRUE(sameAnswer(got, expected))
                << stage << ": " << got.name << " " << got.score << " against " << expected.name
                << " " << expected.score;
            ASSERT_TRUE(sameAnswer(viaEmptyList.recognize(s, "protractor"), expected));
        }
        CommonLibTouchRecognizer::setPersonalDrawings(
            {PersonalDrawing{"star", strokes.back()}, PersonalDrawing{"m", strokes[3]}});
        // Both drawings must have been accepted, or the clearing that follows would have nothing
        // to forget.
        EXPECT_EQ(CommonLibTouchRecognizer::getPersonalDrawings().size(), 2u);
        CommonLibTouchRecognizer::setPersonalDrawings({});
    }
}

TEST_F(PersonalFrontEnd, AKeptDrawingTakesStrokesThatResembleItInBothDirections) {
    // Whatever the built-in set reads this odd zigzag as, keep it as another shape: a hand-drawn
    // copy of it, either way round, is then read as that shape.
    const Path2D mine =
        polyline({{100, 400}, {180, 300}, {140, 420}, {260, 310}, {200, 450}, {330, 330}});
    const auto fresh = [] {
        GeometricRecognizer r;
        CommonLibTouchRecognizer::loadForPlay(r, {});
        return r;
    };
    GeometricRecognizer builtIn = fresh();
    const int before = shapeTypeOfName(builtIn.recognize(mine, "protractor").name);
    // Types count from 1, so this picks the next one and wraps round: 4 gives 5, and the last
    // gives 1. The wanted shape therefore differs from the built-in answer, and a match can only
    // come from the kept drawing.
    const int wanted = before % kShapeTypeCount + 1;
    const std::string shape = shapeNameOfType(wanted);

    GeometricRecognizer r;
    CommonLibTouchRecognizer::loadForPlay(r, {PersonalDrawing{shape, keepableDrawing(mine)}});
    // One drawing adds two templates, itself and a copy named with "_reverse", which the backward
    // strokes below are expected to match.
    EXPECT_EQ(r.getActiveTemplates().size(), builtIn.getActiveTemplates().size() + 2);
    std::mt19937 rng(5);
    for (int i = 0; i < 5; ++i) {
        const Path2D copy = jitter(mine, rng, 5.0, 1.1, {12, 40});
        const RecognitionResult forward = r.recognize(copy, "protractor");
        const RecognitionResult backward = r.recognize(reversed(copy), "protractor");
        EXPECT_EQ(forward.name, shape);
        EXPECT_EQ(backward.name, shape + "_reverse");
    }
    // The same through the stroke front end, and back to the built-in answer once forgotten.
    const Path2D copy = quarters(jitter(mine, rng, 5.0));
    CommonLibTouchRecognizer::setPersonalDrawings({PersonalDrawing{shape, keepableDrawing(mine)}});
    const auto flip = CommonLibTouchRecognizer::flipY(1024.0f);
    EXPECT_EQ(CommonLibTouchRecognizer::uniStrokeRecognizer(asScenePoints(copy), flip).name, shape);
    CommonLibTouchRecognizer::setPersonalDrawings({});
    EXPECT_TRUE(sameAnswer(CommonLibTouchRecognizer::uniStrokeRecognizer(asScenePoints(copy), flip),
                           fresh().recognize(copy, "protractor")));
}

TEST(PersonalDrawingRules, WhatCanBeKept) {
    const Path2D five = straight({0, 0}, {100, 80}, 5);
    Path2D withNan = straight({0, 0}, {100, 80}, 20);
    withNan[7].y = std::numeric_limits<double>::quiet_NaN();
    // Copied from the NaN stroke, but the same coordinate is overwritten next, so this one holds
    // an infinity and no NaN.
    Path2D withInf = withNan;
    withInf[7].y = std::numeric_limits<double>::infinity();
    Path2D far = straight({0, 0}, {100, 80}, 20);
    far[3].x = 1e9;
    struct Case {
        const char* what;
        std::string name;
        Path2D points;
        bool usable;
    };
    // Each rejected case breaks one rule and keeps the rest. The counts sit on both sides of the
    // limits: 5 and 256 points pass, 4 and 257 do not.
    const Case cases[] = {
        {"five points", "m", five, true},
        {"256 points", "check", straight({0, 0}, {90, 300}, 256), true},
        {"four points", "m", straight({0, 0}, {100, 80}, 4), false},
        {"257 points", "check", straight({0, 0}, {90, 300}, 257), false},
        {"a NaN", "v", withNan, false},
        {"an infinity", "v", withInf, false},
        {"beyond any screen", "v", far, false},
        {"all in one place", "circle", straight({50, 50}, {50, 50}, 30), false},
        {"a numbered variant is not a shape", "m1", five, false},
        {"nor is a reverse name", "m_reverse", five, false},
        {"nor Unknown", "Unknown", five, false},
        {"nor a name of another case", "M", five, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(personalDrawingProblem({c.name, c.points}).empty(), c.usable) << c.what;
}

TEST(PersonalDrawingRules, AKeptStrokeIsWholeNumbersAndAtMost256PointsEndToEnd) {
    // The ends are fractional so that rounding shows: 0.4 and 10.6 become 0 and 11, 700.2 and
    // 900.7 become 700 and 901.
    Path2D long_ = straight({0.4, 10.6}, {700.2, 900.7}, 1000);
    const Path2D kept = keepableDrawing(long_);
    ASSERT_EQ(kept.size(), 256u);
    EXPECT_EQ(kept.front().x, 0.0);
    EXPECT_EQ(kept.front().y, 11.0);
    EXPECT_EQ(kept.back().x, 700.0);
    EXPECT_EQ(kept.back().y, 901.0);
    for (const Point2D& p : kept) {
        EXPECT_EQ(p.x, std::round(p.x));
        EXPECT_EQ(p.y, std::round(p.y));
    }
    // Evenly along the stroke: no gap much wider than the mean.
    for (std::size_t i = 1; i < kept.size(); ++i)
        EXPECT_LT(kept[i].x - kept[i - 1].x, 2 * 700.0 / 255) << i;
    // A short stroke keeps every point.
    EXPECT_EQ(keepableDrawing(straight({0, 0}, {10, 10}, 40)).size(), 40u);
}

}  // namespace
