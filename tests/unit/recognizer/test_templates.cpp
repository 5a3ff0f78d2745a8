// The built-in drawings, their loading and activation, the vocabulary, and the stroke front end.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <set>

#include "RecognizerTestUtil.h"
#include "recognizer/CommonLibTouchRecognizer.h"
#include "recognizer/GeometricRecognizer.h"
#include "recognizer/SampleGestures.h"
#include "recognizer/ShapeTypes.h"

using namespace DollarRecognizer;
using namespace bwtest;

namespace {

// What each drawing must keep: name, start, end and extent (x0..x1, y0..y1), in load order.
// The letters are drawn in the order people write them (an m or a p from the top of its stem,
// an f from the top of its hook), which moves their start and end: they keep their extent only.
struct Drawing {
    const char* name;
    Point2D start, end;
    double x0, x1, y0, y1;
    bool writingOrder = false;
};

const Drawing kDrawings[] = {
    {"c", {554, 378}, {572, 622}, 250, 572, 341, 690},
    {"caret", {241, 621}, {588, 625}, 241, 588, 373, 625},
    {"check", {258, 519}, {510, 359}, 258, 510, 358, 581},
    {"check1", {332, 675}, {536, 597}, 332, 536, 596, 719},
    {"check2", {260, 690}, {438, 617}, 260, 438, 617, 722},
    {"circle", {373, 371}, {426, 370}, 235, 546, 370, 626},
    {"f", {270, 411}, {541, 458}, 270, 550, 224, 640, true},
    {"f1", {265, 581}, {490, 599}, 247, 490, 447, 727, true},
    {"line", {236, 434}, {470, 436}, 236, 470, 434, 436, true},
    {"line1", {245, 490}, {558, 477}, 245, 558, 477, 490, true},
    {"line2", {239, 414}, {570, 423}, 239, 570, 414, 425, true},
    {"line3", {206, 419}, {547, 435}, 206, 547, 419, 435, true},
    {"line4", {224, 591}, {511, 587}, 224, 511, 587, 600, true},
    {"line5", {224, 634}, {527, 612}, 224, 527, 612, 635, true},
    {"m", {229, 640}, {572, 646}, 229, 572, 399, 646, true},
    {"m1", {168, 697}, {626, 670}, 168, 626, 429, 697, true},
    {"p", {296, 617}, {316, 498}, 292, 446, 363, 617, true},
    {"phi", {356, 409}, {461, 703}, 316, 613, 404, 703},
    {"phi1", {300, 534}, {377, 736}, 294, 502, 515, 736},
    {"phi2", {235, 432}, {296, 600}, 229, 396, 432, 602},
    {"pig_tail", {260, 577}, {625, 534}, 260, 625, 364, 577},
    {"pig_tail1", {224, 680}, {491, 683}, 224, 491, 531, 683},
    {"pig_tail2", {245, 695}, {508, 745}, 245, 508, 563, 745},
    {"pig_tail3", {179, 649}, {504, 627}, 179, 504, 474, 649},
    {"pig_tail4", {245, 642}, {457, 612}, 245, 457, 507, 642},
    {"s", {516, 304}, {281, 512}, 281, 516, 269, 583, true},
    {"six", {566, 251}, {336, 373}, 314, 574, 249, 547},
    {"taurus", {352, 361}, {577, 363}, 346, 588, 361, 653},
    {"taurus1", {361, 345}, {504, 357}, 341, 504, 345, 576},
    {"three_backward", {494, 322}, {497, 508}, 312, 497, 279, 552, true},
    {"three_backward1", {487, 502}, {521, 738}, 342, 521, 494, 755, true},
    {"three_backward2", {481, 514}, {551, 721}, 352, 551, 509, 736, true},
    {"v", {234, 360}, {516, 377}, 234, 516, 360, 563},
    {"z", {259, 340}, {545, 508}, 259, 545, 338, 530, true},
    {"square", {210, 498}, {245, 497}, 210, 456, 493, 617},
    {"square1", {283, 408}, {316, 408}, 268, 680, 396, 591},
    {"square2", {260, 478}, {258, 462}, 258, 626, 448, 619},
    {"triangle", {395, 372}, {420, 366}, 276, 553, 366, 560},
    {"triangle1", {242, 650}, {289, 637}, 242, 602, 415, 650},
    {"l", {349, 340}, {535, 540}, 349, 535, 340, 540, true},
    {"star", {75, 250}, {69, 252}, 49, 208, 120, 257},
};

TEST(BuiltInDrawings, KeepNameDirectionAndExtent) {
    std::vector<GestureTemplate> raw = GeometricRecognizer::builtInTemplates();
    ASSERT_GE(raw.size(), std::size(kDrawings));
    raw.resize(std::size(kDrawings));  // the template table; the further drawings follow it
    std::size_t totalPoints = 0;
    for (std::size_t i = 0; i < raw.size(); ++i) {
        const Drawing& d = kDrawings[i];
        const Path2D& p = raw[i].points;
        SCOPED_TRACE(d.name);
        EXPECT_EQ(raw[i].name, d.name);
        ASSERT_GE(p.size(), 5u);
        totalPoints += p.size();
        // Within 10% of the drawing's size: start, end and each side of the extent.
        const double size = std::max(d.x1 - d.x0, d.y1 - d.y0);
        const double slack = 0.10 * size + 1.0;
        if (!d.writingOrder) {
            EXPECT_LE(std::hypot(p.front().x - d.start.x, p.front().y - d.start.y), slack);
            EXPECT_LE(std::hypot(p.back().x - d.end.x, p.back().y - d.end.y), slack);
        }
        double x0 = 1e9, x1 = -1e9, y0 = 1e9, y1 = -1e9;
        for (const Point2D& q : p) {
            x0 = std::min(x0, q.x), x1 = std::max(x1, q.x);
            y0 = std::min(y0, q.y), y1 = std::max(y1, q.y);
            EXPECT_EQ(q.x, std::round(q.x));  // whole numbers
            EXPECT_EQ(q.y, std::round(q.y));
        }
        EXPECT_NEAR(x0, d.x0, slack);
        EXPECT_NEAR(x1, d.x1, slack);
        EXPECT_NEAR(y0, d.y0, slack);
        EXPECT_NEAR(y1, d.y1, slack);
    }
    EXPECT_EQ(totalPoints, 3956u);
}

// The 41 drawings of the table come first, each followed by its twin, in table order; the
// further drawings of the letters follow the same way, each under one of its shape's names.
TEST(Templates, LoadAndActivateAllGivesTheTableFirstInTwinOrder) {
    GeometricRecognizer r;
    r.loadTemplates();
    r.activateTemplatesAll();
    const auto& loaded = r.getLoadedTemplates();
    const auto& active = r.getActiveTemplates();
    const auto raw = GeometricRecognizer::builtInTemplates();
    const std::size_t table = std::size(kDrawings);
    ASSERT_GE(raw.size(), table);
    for (std::size_t i = 0; i < table; ++i) EXPECT_EQ(raw[i].name, kDrawings[i].name);
    ASSERT_EQ(loaded.size(), 2 * table + (raw.size() - table));
    ASSERT_EQ(active.size(), loaded.size());
    // A further drawing is one order of writing its letter: loaded once, as drawn.
    for (std::size_t i = table; i < raw.size(); ++i) {
        const GestureTemplate& further = loaded[table + i];
        EXPECT_EQ(further.name, raw[i].name);
        EXPECT_EQ(active[table + i].name, raw[i].name);
        EXPECT_GT(shapeTypeOfName(further.name), 0) << further.name;
        EXPECT_EQ(further.points[0].x, r.normalizePath(raw[i].points)[0].x);
    }
    for (std::size_t i = 0; i < table; ++i) {
        const GestureTemplate& forward = loaded[2 * i];
        const GestureTemplate& twin = loaded[2 * i + 1];
        EXPECT_EQ(forward.name, raw[i].name);
        EXPECT_EQ(twin.name, raw[i].name + "_reverse");
        EXPECT_EQ(active[2 * i].name, forward.name);
        EXPECT_EQ(active[2 * i + 1].name, twin.name);
        // Templates are stored normalised; the twin is the reversed drawing, normalised.
        const Path2D expectForward = r.normalizePath(raw[i].points);
        const Path2D expectTwin = r.normalizePath(reversed(raw[i].points));
        ASSERT_EQ(forward.points.size(), 192u);
        ASSERT_EQ(twin.points.size(), 192u);
        for (std::size_t k = 0; k < 192; k += 37) {
            EXPECT_EQ(forward.points[k].x, expectForward[k].x);
            EXPECT_EQ(twin.points[k].y, expectTwin[k].y);
        }
        EXPECT_EQ(forward.startUnitVector.x, 0.0);
        EXPECT_TRUE(forward.vector.empty());
        // Every name belongs to a shape type, and the twin to the same one.
        EXPECT_GT(shapeTypeOfName(forward.name), 0) << forward.name;
        EXPECT_EQ(shapeTypeOfName(twin.name), shapeTypeOfName(forward.name));
    }
}

TEST(Templates, ActivationFollowsLoadOrderAndAppends) {
    GeometricRecognizer r;
    r.loadTemplates();
    EXPECT_FALSE(r.inTemplates("Check", {"check"}));
    EXPECT_TRUE(r.inTemplates("check", {"v", "check"}));

    // Names in any order, one unknown: load order, unknown ignored.
    r.activateTemplates({"star", "no_such_shape", "caret_reverse", "c"});
    std::vector<std::string> names;
    for (const auto& t : r.getActiveTemplates()) names.push_back(t.name);
    // The table's templates in its order, then the further drawings that carry one of the
    // names (the c's), in theirs.
    std::vector<std::string> expected{"c", "caret_reverse", "star"};
    const auto raw = GeometricRecognizer::builtInTemplates();
    for (std::size_t i = std::size(kDrawings); i < raw.size(); ++i)
        if (raw[i].name == "c" || raw[i].name == "star") expected.push_back(raw[i].name);
    EXPECT_EQ(names, expected);

    r.activateTemplates({"star"});
    EXPECT_EQ(r.getActiveTemplates().size(), expected.size() + 1);  // appended, not replaced

    std::vector<std::string> list;
    r.addTemplateToActivateList("v", list, true);
    r.addTemplateToActivateList("z", list, false);
    EXPECT_EQ(list, (std::vector<std::string>{"v", "v_reverse", "z"}));

    GeometricRecognizer twice;
    twice.loadTemplates();
    twice.activateTemplatesAll();
    twice.activateTemplatesAll();
    const std::size_t loaded = twice.getLoadedTemplates().size();
    EXPECT_EQ(twice.getActiveTemplates().size(), 2 * loaded);
    EXPECT_EQ(twice.addTemplate("v", polyline({{0, 0}, {5, 9}, {10, 0}})), 0);
    EXPECT_EQ(twice.getLoadedTemplates().size(), loaded + 1);  // a loaded name is added again
}

TEST(ShapeTypes, TwentyShapesCoverEveryName) {
    struct Case {
        const char* name;
        int type;
    };
    for (const Case& c : {Case{"c", 1},
                          Case{"caret_reverse", 2},
                          Case{"check2", 3},
                          Case{"line5_reverse", 4},
                          Case{"pig_tail3", 5},
                          Case{"taurus1", 6},
                          Case{"three_backward2", 7},
                          Case{"v", 8},
                          Case{"circle", 9},
                          Case{"f1", 10},
                          Case{"m1_reverse", 11},
                          Case{"p", 12},
                          Case{"phi2", 13},
                          Case{"s", 14},
                          Case{"six", 15},
                          Case{"z", 16},
                          Case{"square1", 17},
                          Case{"triangle1", 18},
                          Case{"l", 19},
                          Case{"star_reverse", 20},
                          Case{"Unknown", 0},
                          Case{"Check", 0},
                          Case{"_reverse", 0},
                          Case{"check_reverse_reverse", 0},
                          Case{"", 0}})
        EXPECT_EQ(shapeTypeOfName(c.name), c.type) << c.name;
    EXPECT_EQ(shapeNameOfType(7), "three_backward");
    EXPECT_EQ(shapeNameOfType(0), "");
    EXPECT_EQ(shapeNameOfType(21), "");
    EXPECT_EQ(templateNamesOfType(4).size(), 6u);
    std::size_t names = 0;
    for (int t = 1; t <= kShapeTypeCount; ++t) names += templateNamesOfType(t).size();
    EXPECT_EQ(names, 41u);
}

// Scene points (y up) of a stroke given in screen coordinates of a 1024-high window.
std::vector<ScenePoint> toScene(const Path2D& screen) {
    std::vector<ScenePoint> out;
    for (const Point2D& p : screen)
        out.push_back({static_cast<float>(p.x), static_cast<float>(1024.0 - p.y)});
    return out;
}

TEST(FrontEnd, ChecksInBothDirectionsHitCheckElements) {
    // A check as a player draws it on screen: short stroke down-right, long stroke up-right.
    const Path2D check = polyline({{300, 500}, {360, 570}, {520, 380}});
    const RecognitionResult forward = CommonLibTouchRecognizer::uniStrokeRecognizer(toScene(check));
    const RecognitionResult backward =
        CommonLibTouchRecognizer::uniStrokeRecognizer(toScene(reversed(check)));
    EXPECT_EQ(shapeTypeOfName(forward.name), 3) << forward.name;
    EXPECT_EQ(forward.name.find("_reverse"), std::string::npos) << forward.name;
    EXPECT_EQ(shapeTypeOfName(backward.name), 3) << backward.name;
    EXPECT_NE(backward.name.find("_reverse"), std::string::npos) << backward.name;
}

TEST(FrontEnd, FlipsSceneYIntoScreenYAndLogs) {
    std::vector<std::string> lines;
    CommonLibTouchRecognizer::setLogSink([&](const std::string& l) { lines.push_back(l); });
    // A v drawn on screen: down to the bottom, then up. In the scene its y first decreases.
    const Path2D v = polyline({{234, 360}, {373, 563}, {516, 377}});
    const std::vector<ScenePoint> scene = toScene(v);
    ASSERT_GT(scene[0].y, scene[5].y);
    const RecognitionResult res = CommonLibTouchRecognizer::uniStrokeRecognizer(scene);
    EXPECT_EQ(shapeTypeOfName(res.name), 8) << res.name;
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], ">>>> TOTAL: " + std::to_string(scene.size()));
    EXPECT_EQ(lines[1].rfind(">>>> Recognized gesture: " + res.name + "  >>> Score: ", 0), 0u);

    // Screen points taken as scene points come out upside down: a caret.
    std::vector<ScenePoint> asIs;
    for (const Point2D& p : v) asIs.push_back({static_cast<float>(p.x), static_cast<float>(p.y)});
    const RecognitionResult flipped = CommonLibTouchRecognizer::uniStrokeRecognizer(
        asIs, CommonLibTouchRecognizer::flipY(1024.0f));
    EXPECT_EQ(shapeTypeOfName(flipped.name), 2) << flipped.name;
    CommonLibTouchRecognizer::setLogSink(nullptr);
}

// The game's reading turns a stroke by at most 45 degrees towards a template: its answer to a
// drawing turned by 60 degrees is that of a recognizer bounded so, not the unbounded one's.
TEST(FrontEnd, ReadsWithTheRotationBoundedTo45Degrees) {
    const GestureTemplate c = GeometricRecognizer::builtInTemplates().front();
    GeometricRecognizer turner;
    Path2D turned = turner.rotateBy(c.points, 60 * std::acos(-1.0) / 180.0);
    std::vector<ScenePoint> scene = toScene(turned);
    turned.clear();  // as the front end will see it: single precision, y flipped back
    for (const ScenePoint& p : scene) turned.emplace_back(p.x, 1024.0f - p.y);
    GeometricRecognizer plain, bounded;
    bounded.setRotationBound(45);
    for (GeometricRecognizer* r : {&plain, &bounded}) {
        r->loadTemplates();
        r->activateTemplatesAll();
    }
    const RecognitionResult game = CommonLibTouchRecognizer::uniStrokeRecognizer(scene);
    const RecognitionResult expected = bounded.recognize(turned, "protractor");
    EXPECT_EQ(game.name, expected.name);
    EXPECT_EQ(game.score, expected.score);
    EXPECT_NE(game.score, plain.recognize(turned, "protractor").score);
}

// The game's reading takes the second look (an f read as a c or a backward three) with the
// ratio fitted with the shipped drawings, with or without the player's own drawings.
TEST(FrontEnd, TakesTheSecondLookWithTheRatioFittedWithTheDrawings) {
    EXPECT_GT(SampleGestures::crossingRatio(), 1.0);  // 1 or less would never look again
    GeometricRecognizer builtIn, withPersonal;
    CommonLibTouchRecognizer::loadForPlay(builtIn, {});
    PersonalDrawing own;
    own.name = "f";
    own.points = polyline({{150, 20}, {110, 0}, {80, 20}, {80, 300}, {40, 150}, {150, 150}});
    CommonLibTouchRecognizer::loadForPlay(withPersonal, {own});
    EXPECT_EQ(builtIn.getCrossingRatio(), SampleGestures::crossingRatio());
    EXPECT_EQ(withPersonal.getCrossingRatio(), SampleGestures::crossingRatio());
}

TEST(FrontEnd, LevelStrokeIsALine) {
    std::vector<ScenePoint> level;
    for (int i = 0; i < 30; ++i) level.push_back({100.0f + 10 * i, 600.0f});
    EXPECT_EQ(shapeTypeOfName(CommonLibTouchRecognizer::uniStrokeRecognizer(level).name), 4);
}

// People's strokes, when the checkout sits beside the shared gesture logs: a guard against a
// drawing change that costs accuracy.
TEST(People, DevStrokesAreRecognisedAtLeast97Percent) {
    const char* root = std::getenv("BW_SOURCE_DIR");
    std::ifstream in(std::string(root ? root : ".") + "/../shared/gestures/human-dev.jsonl");
    if (!in) GTEST_SKIP() << "shared/gestures/human-dev.jsonl is not beside the checkout";
    GeometricRecognizer r;
    r.loadTemplates();
    r.activateTemplatesAll();
    std::string line;
    int total = 0, right = 0;
    while (std::getline(in, line)) {
        // Minimal reader: "shape": N and the "points" pairs.
        const auto s = line.find("\"shape\": ");
        const auto at = line.find("\"points\"");
        if (s == std::string::npos || at == std::string::npos) continue;
        const int shape = std::atoi(line.c_str() + s + 9);
        Path2D p;
        const char* c = line.c_str() + line.find('[', at) + 1;
        while ((c = std::strchr(c, '[')) != nullptr) {
            char* end = nullptr;
            const double x = std::strtod(c + 1, &end);
            const double y = std::strtod(end + 1, &end);
            p.emplace_back(x, y);
            c = end;
        }
        ++total;
        right += shapeTypeOfName(r.recognize(p, "protractor").name) == shape;
    }
    ASSERT_GT(total, 0);
    EXPECT_GE(right * 100, total * 97) << right << "/" << total;
}

}  // namespace
