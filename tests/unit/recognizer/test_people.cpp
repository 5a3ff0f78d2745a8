// People's strokes against the built-in drawings: a guard against a drawing change that costs
// accuracy overall, for any one person or for any one shape. The strokes live outside the repository, in
// shared/gestures/ beside the checkout (or beside the folder of worktrees); without them the test
// is skipped. How the drawings hold for people they were not shaped on is measured by
// tools/gesture/shape_templates.py lopo, which is too slow for a unit test.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <string>

#include "RecognizerTestUtil.h"
#include "recognizer/CommonLibTouchRecognizer.h"
#include "recognizer/GeometricRecognizer.h"
#include "recognizer/ShapeTypes.h"

using namespace DollarRecognizer;

namespace {

struct Tally {
    int right = 0, total = 0;
    double rate() const { return total ? 100.0 * right / total : 0.0; }
};

std::ifstream openDevStrokes(const char* file = "human-dev.jsonl") {
    const char* root = std::getenv("BW_SOURCE_DIR");
    const std::string base = root ? root : ".";
    for (const char* up : {"/../shared/gestures/", "/../../shared/gestures/"}) {
        std::ifstream in(base + up + file);
        if (in) return in;
    }
    return {};
}

// Reads every stroke of `in` that names its shape as the game reads it, and tallies it overall
// and in the group `groupOf(stroke)` names.
template <class Key, class GroupOf>
void tallyStrokes(std::ifstream& in, Tally& all, std::map<Key, Tally>& groups, GroupOf groupOf) {
    GeometricRecognizer r;
    CommonLibTouchRecognizer::loadForPlay(r, {});
    std::string line;
    while (std::getline(in, line)) {
        const nlohmann::json j = nlohmann::json::parse(line, nullptr, false);
        if (!j.is_object() || !j.contains("shape") || !j.contains("points")) continue;
        Path2D points;
        for (const auto& p : j["points"])
            points.emplace_back(p[0].get<double>(), p[1].get<double>());
        const bool right =
            shapeTypeOfName(r.recognize(points, "protractor").name) == j["shape"].get<int>();
        for (Tally* t : {&all, &groups[groupOf(j)]}) {
            t->right += right;
            ++t->total;
        }
    }
}

TEST(People, DevStrokesHoldOverallAndForEveryPerson) {
    std::ifstream in = openDevStrokes();
    // A stream that opened nothing still reads as good: ask whether it is open.
    if (!in.is_open()) GTEST_SKIP() << "shared/gestures/human-dev.jsonl is not beside the checkout";
    Tally all;
    std::map<std::string, Tally> perPerson;  // the id up to its first '/'
    tallyStrokes(in, all, perPerson, [](const nlohmann::json& j) {
        const std::string id = j.value("id", "");
        return id.substr(0, id.find('/'));
    });
    ASSERT_EQ(all.total, 960);
    ASSERT_EQ(perPerson.size(), 4u);
    // The drawings reach 955 of 960 (99.48%), and 237 of 240 (98.75%) for the weakest person.
    EXPECT_GE(all.rate(), 99.4) << all.right << "/" << all.total;
    for (const auto& [person, t] : perPerson)
        EXPECT_GE(t.rate(), 98.5) << person << " " << t.right << "/" << t.total;
}

// Letters and digits as people write them, mapped to our shapes. The shipped drawings were
// fitted on these writers (and the further drawings taken after their strokes), so this guards
// the drawings, not how they hold for new writers (the GestureTools held-out tests do).
TEST(People, LettersHoldOverallAndForEveryShape) {
    std::ifstream in = openDevStrokes("letters-dev.jsonl");
    if (!in.is_open()) GTEST_SKIP() << "shared/gestures/letters-dev.jsonl is not beside the checkout";
    Tally all;
    std::map<int, Tally> perShape;
    tallyStrokes(in, all, perShape, [](const nlohmann::json& j) { return j["shape"].get<int>(); });
    ASSERT_EQ(all.total, 2287);
    ASSERT_EQ(perShape.size(), 12u);
    // Reached: 2186 of 2287 (95.58%), the weakest shape (f) at 81.58%.
    EXPECT_GE(all.rate(), 95.5) << all.right << "/" << all.total;
    for (const auto& [shape, t] : perShape)
        EXPECT_GE(t.rate(), 81.5) << shapeNameOfType(shape) << " " << t.right << "/" << t.total;
}

}  // namespace
