// The element model: the shape table against the recognizer's vocabulary, the pictures' names,
// and the roll of colour, strength class, life, speeds and shape at the telling levels, checked
// over many seeded elements against the class and variation tables.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/Log.h"
#include "engine/Random.h"
#include "game/Common.h"
#include "game/CommonGame.h"
#include "game/GameElement.h"
#include "tests/unit/engine/EngineFixture.h"

namespace {

// Each test starts from a new game and leaves one behind, because roll() and some tests set the
// static CommonGame::mLevel, which would otherwise carry over into the next test.
class ElementTest : public bw::test::SceneTest {
  protected:
    void SetUp() override {
        SceneTest::SetUp();
        CommonGame::newGameSword();
    }
    void TearDown() override {
        CommonGame::newGameSword();
        SceneTest::TearDown();
    }

    bw::RefPtr<GameElement> make() { return GameElement::create(scene_); }

    // `count` elements rolled at `level` from a fixed seed.
    std::vector<bw::RefPtr<GameElement>> roll(int level, int count, std::uint32_t seed = 11) {
        // Level and seed must both be set before the first element is made, since creating an
        // element performs its roll. The same level, count and seed therefore give the same
        // elements again.
        CommonGame::mLevel = level;
        bw::seedRandom(seed);
        std::vector<bw::RefPtr<GameElement>> out;
        for (int i = 0; i < count; ++i) out.push_back(make());
        return out;
    }
};

// The base numbers of one strength class, before variation and level are applied. Class n is row n
// - 1 of the table below.
struct ClassRow {
    int life, step1, step2, around;
};
constexpr ClassRow kClasses[] = {
    {10, 50, 45, 50}, {20, 45, 45, 50}, {30, 45, 35, 45}, {60, 35, 25, 35}, {80, 25, 25, 25}};

// The ranges of factors one variation applies to the base life and to the three speeds.
struct Variation {
    float lifeFrom, lifeTo, speedFrom, speedTo;
};
// Row 0 leaves the base as it is. Rows 1 and 3 make an element tougher but slower, rows 2 and 4
// weaker but faster.
constexpr Variation kVariations[] = {{1, 1, 1, 1},
                                     {1.1f, 1.25f, 0.6f, 0.7f},
                                     {0.9f, 0.95f, 1.1f, 1.25f},
                                     {1.25f, 1.5f, 0.4f, 0.5f},
                                     {0.8f, 0.9f, 1.25f, 1.5f}};

// Both bounds are cut to whole numbers, just as the roll cuts them before drawing. For a base of
// 45 and factors 0.6 to 0.7 the bounds are 27 and 31, so 31.5 itself is out of reach.
bool inScaled(float value, int base, float from, float to) {
    const float b = static_cast<float>(base);
    return value >= static_cast<int>(from * b) && value <= static_cast<int>(to * b);
}

// The variation row the element's life and all three speeds agree on, or -1.
int variationOf(const GameElement& e, int level) {
    // The class is used as an index without a check, so it must be 1 to 5.
    const ClassRow& c = kClasses[e.getElementType() - 1];
    // Life grows by a tenth of the base per level above the first: factor 1 at level 1, 2.5 at
    // level 16. Speeds do not depend on the level.
    const float factor = static_cast<float>(level - 1) * 0.1f + 1.0f;
    for (int row = 0; row < 5; ++row) {
        const Variation& v = kVariations[row];
        bool lifeFits = false;
        const float base = static_cast<float>(c.life);
        // Tries each whole life the row could have drawn and scales it by the level. For class 1
        // in row 1 that is 11 and 12, giving 27.5 and 30 at level 16. The exact float comparison
        // holds only because the product is formed as the roll forms it: whole number first, then
        // the factor.
        for (int n = static_cast<int>(v.lifeFrom * base); n <= static_cast<int>(v.lifeTo * base);
             ++n) {
            lifeFits = lifeFits || static_cast<float>(n) * factor == e.getElementLifeMax();
        }
        // Life and all three speeds must fit the same row. Neighbouring ranges can touch: a base
        // speed of 25 may become 31 in row 2 and in row 4. The first fitting row is returned, so
        // an element on such an edge counts for the lower one.
        if (lifeFits && inScaled(e.getElementSpeedMoveStep1(), c.step1, v.speedFrom, v.speedTo) &&
            inScaled(e.getElementSpeedMoveStep2(), c.step2, v.speedFrom, v.speedTo) &&
            inScaled(e.getElementSpeedMoveAround(), c.around, v.speedFrom, v.speedTo)) {
            return row;
        }
    }
    return -1;
}

TEST_F(ElementTest, ShapeTableCoversTheRecognizerVocabularyBothWays) {
    // The recognizer's vocabulary by shape type, as the game's shape table gives it.
    const std::vector<std::vector<std::string>> names = {
        {},
        {"c"},
        {"caret"},
        {"check", "check1", "check2"},
        {"line", "line1", "line2", "line3", "line4", "line5"},
        {"pig_tail", "pig_tail1", "pig_tail2", "pig_tail3", "pig_tail4"},
        {"taurus", "taurus1"},
        {"three_backward", "three_backward1", "three_backward2"},
        {"v"},
        {"circle"},
        {"f", "f1"},
        {"m", "m1"},
        {"p"},
        {"phi", "phi1", "phi2"},
        {"s"},
        {"six"},
        {"z"},
        {"square", "square1", "square2"},
        {"triangle", "triangle1"},
        {"l"},
        {"star"},
    };
    std::map<std::string, std::int32_t> expected;
    // The empty list at index 0 makes the index equal to the shape type. Each name also counts
    // with "_reverse" added.
    for (int type = 1; type <= 20; ++type) {
        for (const std::string& name : names[type]) {
            expected[name] = type;
            expected[name + "_reverse"] = type;
        }
    }
    // 41 names, each in two directions. The map would merge a name listed twice, so the size also
    // shows that no name belongs to two shapes.
    ASSERT_EQ(expected.size(), 82u);
    auto e = make();
    const auto& table = e->getArrayMatchShapeType();
    EXPECT_EQ(table, expected);

    e->setElementShapeType(4);  // line
    for (const char* name : {"line", "line3_reverse", "line5"})
        EXPECT_TRUE(e->isMatchShapeType(name));
    // Near misses: a number past the last variant, a doubled suffix, another case and the empty
    // string. The match must be on the whole name, not on a prefix.
    for (const char* name : {"circle", "Unknown", "", "line6", "line_reverse_reverse", "LINE"}) {
        EXPECT_FALSE(e->isMatchShapeType(name)) << name;
    }
    e->setElementShapeType(9);  // a new shape: same table, other answers
    EXPECT_FALSE(e->isMatchShapeType("line"));
    EXPECT_TRUE(e->isMatchShapeType("circle_reverse"));
    EXPECT_EQ(e->getArrayMatchShapeType().size(), 82u);
}

TEST_F(ElementTest, PictureNames) {
    // The first argument picks the folder: 1 plain, 2 glow, 3 attack, and the other values tried
    // here fall back to glow. The second goes into the file name unchecked, so 0 gives 0.png.
    EXPECT_EQ(GameElement::_getElementContainer(1, 4), "playing/container/element/4.png");
    EXPECT_EQ(GameElement::_getElementContainer(2, 6), "playing/container/element_glow/6.png");
    EXPECT_EQ(GameElement::_getElementContainer(3, 1), "playing/container/element_attack/1.png");
    EXPECT_EQ(GameElement::_getElementContainer(0, 2), "playing/container/element_glow/2.png");
    EXPECT_EQ(GameElement::_getElementContainer(7, 3), "playing/container/element_glow/3.png");
    EXPECT_EQ(GameElement::_getElementContainer(1, 0), "playing/container/element/0.png");

    const char* const shapes[] = {
        "c",   "caret",  "check",  "line",     "pig_tail", "taurus", "three_backward",
        "v",   "circle", "f",      "m",        "p",        "phi",    "s",
        "six", "z",      "square", "triangle", "l",        "star"};
    auto e = make();
    for (int type = 1; type <= 20; ++type) {
        e->setElementShapeType(type);
        EXPECT_EQ(e->_getShapeName(), std::string("playing/shape/") + shapes[type - 1] + ".png");
    }
    e->setElementShapeType(20);
    EXPECT_EQ(e->_getShapeName(), "playing/shape/star.png");
    // Types just outside 1 to 20, and a negative one, fall back to the line picture. The log
    // capture is new in each round, so each bad type has to log the message itself.
    for (int type : {0, 21, -4}) {
        bw::ScopedLogCapture log;
        e->setElementShapeType(type);
        EXPECT_EQ(e->_getShapeName(), "playing/shape/line.png");
        EXPECT_TRUE(log.contains(">>> There is no way to get here..."));
    }
}

TEST_F(ElementTest, StrengthRollBoundsByLevel) {
    // Each band is tested at its edges. Levels below 1 get 100, the same as levels from 16 up,
    // rather than the 35 of the first band.
    const std::pair<int, int> rows[] = {{-5, 100}, {0, 100}, {1, 35},  {3, 35},   {4, 75},
                                        {8, 75},   {9, 90},  {15, 90}, {16, 100}, {300, 100}};
    for (auto [level, max] : rows) EXPECT_EQ(GameElement::_getMaxPercentType(level), max) << level;
}

TEST_F(ElementTest, LevelOneRollsTheFirstNineShapesAndTwoClasses) {
    std::set<int> shapes, classes, colours, variations;
    // The sample must be large enough for the rarest variations to turn up: rows 3 and 4 each take
    // 2 of the 101 values of the draw, so about 59 of 3000 elements. The fixed seed keeps the
    // outcome the same on each run.
    const auto elements = roll(1, 3000);
    for (const auto& e : elements) {
        shapes.insert(e->getElementShapeType());
        classes.insert(e->getElementType());
        colours.insert(e->getElementColorType());
        const int row = variationOf(*e, 1);
        ASSERT_GE(row, 0) << "life " << e->getElementLifeMax() << " class " << e->getElementType();
        variations.insert(row);
        // Current life is a whole number and starts as the maximum with its fraction cut off.
        EXPECT_EQ(e->getElementLife(), static_cast<int>(e->getElementLifeMax()));
    }
    EXPECT_EQ(shapes, (std::set<int>{1, 2, 3, 4, 5, 6, 7, 8, 9}));
    EXPECT_EQ(classes, (std::set<int>{1, 2}));
    EXPECT_EQ(colours, (std::set<int>{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(variations.size(), 5u);

    const GameElement& first = *elements.front();
    EXPECT_EQ(first.getMovingStatus(), GameElement::kStageWaitStep1);
    EXPECT_FALSE(first.getIsOnRemove());
    EXPECT_FALSE(first.getIsReadyForCleanup());
    EXPECT_FALSE(first.getIsBoss());
    EXPECT_FALSE(first.getIsElementVeteran());
    EXPECT_FALSE(first.getIsElementAttack());
    EXPECT_FALSE(first.getOnBadStatusPoison());
    EXPECT_EQ(first.getBadStatusPoisonTime(), 1500);
    EXPECT_EQ(first.getBadStatusPoisonTimeDefault(), 1500);
    EXPECT_EQ(first.getBadStatusPoisonTotalTrigger(), 5);
    EXPECT_EQ(first.getBadStatusPoisonTotalTriggerDefault(), 5);
    // Unlike the poison values above, the attack clock is checked again at other levels with other
    // values; 3000 and 1 are those of level 1.
    EXPECT_EQ(first.getAttackTime(), 3000);
    EXPECT_EQ(first.getAttackTimeDefault(), 3000);
    EXPECT_EQ(first.getAttackTotal(), 1);
}

TEST_F(ElementTest, LevelSixteenRollsEveryClassTwoAndAHalfTimesAsTough) {
    std::set<int> shapes, classes;
    bool plainClassFive = false;
    for (const auto& e : roll(16, 3000)) {
        shapes.insert(e->getElementShapeType());
        classes.insert(e->getElementType());
        ASSERT_GE(variationOf(*e, 16), 0) << "life " << e->getElementLifeMax();
        // All three speeds at the base of 25 mean row 0, as the other rows' ranges for this class
        // leave 25 out. The life is then 80 * 2.5 = 200.
        if (e->getElementType() == 5 && e->getElementSpeedMoveStep1() == 25 &&
            e->getElementSpeedMoveStep2() == 25 && e->getElementSpeedMoveAround() == 25 &&
            e->getElementLifeMax() == 200.0f) {
            plainClassFive = true;
            EXPECT_EQ(e->getElementLife(), 200);
        }
        EXPECT_EQ(e->getAttackTime(), 6000);
        EXPECT_EQ(e->getAttackTotal(), 6);
    }
    EXPECT_EQ(classes, (std::set<int>{1, 2, 3, 4, 5}));
    // Sixteen different shapes with 16 as the highest: at this level the level itself is the upper
    // limit of the shape draw. At level 40 below, the limit stays at 20.
    EXPECT_EQ(shapes.size(), 16u);
    EXPECT_EQ(*shapes.rbegin(), 16);
    EXPECT_TRUE(plainClassFive) << "a class-5 element without variation has 200 life";

    std::set<int> all;
    for (const auto& e : roll(40, 2000)) all.insert(e->getElementShapeType());
    EXPECT_EQ(all.size(), 20u);
}

TEST_F(ElementTest, ClassesByLevelBand) {
    // Pairs of a level and the highest class it can roll, taken at the band edges. A set is
    // sorted, so its last element is the highest class seen and its first the lowest.
    const std::pair<int, int> bands[] = {{3, 2}, {4, 3}, {8, 3}, {9, 4}, {15, 4}};
    for (auto [level, top] : bands) {
        std::set<int> classes;
        for (const auto& e : roll(level, 1500)) classes.insert(e->getElementType());
        EXPECT_EQ(*classes.rbegin(), top) << "level " << level;
        EXPECT_EQ(*classes.begin(), 1) << "level " << level;
    }
}

// The roll written out from the rules, draw by draw, in the order they are made: start x in
// [76, 691] (0.1 and 0.9 of 768), colour in [1, 6], shape in [1, clamp(L, 9, 20)], strength
// r in [0, max percent] with classes at r <= 10, 35, 75, 90, 100, variation v in [0, 100]
// with rows at v <= 75, 85, 96, 98, 100, then the life and the three speeds scaled by the
// row. Enough seeds that every boundary value of r and v comes up.
struct Rolled {
    // What one roll should produce. The strength is the class from 1 to 5, not the percentage
    // drawn for it, and lifeMax already includes the level factor.
    int x, colour, shape, strength;
    float lifeMax;
    int step1, step2, around;
};

// Makes the same draws as the creation of an element, so the order and number of draw() calls are
// part of the rule: one added, dropped or moved would shift the numbers that follow. The tables
// are written out here instead of asking GameElement, so that the two can disagree.
Rolled rollByTheRules(int level) {
    const auto draw = [](int a, int b) { return Common::getRandomNumber(a, b); };
    // Draws between the two scaled bounds, each cut to a whole number. With factors 1 and 1 the
    // range is a single value, such as draw(50, 50), but the call is still made, as for the other
    // rows.
    const auto scaled = [&](int value, float from, float to) {
        const float v = static_cast<float>(value);
        return draw(static_cast<int>(from * v), static_cast<int>(to * v));
    };
    Rolled r{};
    r.x = draw(76, 691);
    r.colour = draw(1, 6);
    // The upper limit is the level held between 9 and 20: level 4 gives 9, level 16 gives 16 and
    // level 25 gives 20.
    r.shape = draw(1, level < 9 ? 9 : (level > 20 ? 20 : level));
    const int maxPercent = level >= 1 && level <= 3    ? 35
                           : level >= 4 && level <= 8  ? 75
                           : level >= 9 && level <= 15 ? 90
                                                       : 100;
    const int s = draw(0, maxPercent);
    // The limits are inclusive: 10 is still class 1 and 11 is class 2. A maximum of 35 therefore
    // leaves only classes 1 and 2, and 75 adds class 3.
    r.strength = s <= 10 ? 1 : s <= 35 ? 2 : s <= 75 ? 3 : s <= 90 ? 4 : 5;
    const int v = draw(0, 100);
    const int row = v <= 75 ? 0 : v <= 85 ? 1 : v <= 96 ? 2 : v <= 98 ? 3 : 4;
    const ClassRow& c = kClasses[r.strength - 1];
    const Variation& f = kVariations[row];
    // Life comes before the speeds, and each draw has a statement of its own so that their order
    // is fixed. For class 3 in row 1 the life is drawn from 33 to 37.
    const int life = scaled(c.life, f.lifeFrom, f.lifeTo);
    r.step1 = scaled(c.step1, f.speedFrom, f.speedTo);
    r.step2 = scaled(c.step2, f.speedFrom, f.speedTo);
    r.around = scaled(c.around, f.speedFrom, f.speedTo);
    // The factor is applied after the whole number is drawn, so the maximum can have a fraction: a
    // life of 11 at level 4 becomes 11 * 1.3 = 14.3, and the element starts with 14.
    r.lifeMax = static_cast<float>(life) * (static_cast<float>(level - 1) * 0.1f + 1.0f);
    return r;
}

TEST_F(ElementTest, EachRollIsTheRulesDrawForDraw) {
    // The attack clock of the level: children per attack and milliseconds between attacks.
    const std::map<int, std::pair<int, int>> attacks = {
        {1, {1, 3000}}, {4, {1, 3000}}, {9, {2, 4000}}, {16, {6, 6000}}, {25, {10, 8000}}};
    // One level from each strength band, and 25 as well, where the shape limit has reached its cap
    // of 20.
    for (int level : {1, 4, 9, 16, 25}) {
        SCOPED_TRACE(level);
        CommonGame::mLevel = level;
        for (std::uint32_t seed = 1; seed <= 1200; ++seed) {
            bw::seedRandom(seed);
            const Rolled want = rollByTheRules(level);
            // Seeded a second time so that the element starts from the same point in the sequence
            // as the expected roll. Nothing between this line and make() may draw a number.
            bw::seedRandom(seed);
            auto e = make();
            ASSERT_EQ(e->getSpriteElement()->getPositionX(), static_cast<float>(want.x)) << seed;
            ASSERT_EQ(e->getElementColorType(), want.colour) << seed;
            ASSERT_EQ(e->getElementShapeType(), want.shape) << seed;
            ASSERT_EQ(e->getElementType(), want.strength) << seed;
            ASSERT_EQ(e->getElementLifeMax(), want.lifeMax) << seed;
            ASSERT_EQ(e->getElementLife(), static_cast<int>(want.lifeMax)) << seed;
            ASSERT_EQ(e->getElementSpeedMoveStep1(), static_cast<float>(want.step1)) << seed;
            ASSERT_EQ(e->getElementSpeedMoveStep2(), static_cast<float>(want.step2)) << seed;
            ASSERT_EQ(e->getElementSpeedMoveAround(), static_cast<float>(want.around)) << seed;
            ASSERT_EQ(e->getAttackTotal(), attacks.at(level).first);
            ASSERT_EQ(e->getAttackTime(), attacks.at(level).second);
            ASSERT_EQ(e->getAttackTimeDefault(), attacks.at(level).second);
        }
    }
}

TEST_F(ElementTest, TheSeedDecidesTheRollAndEveryElementHasItsOwnId) {
    // The same level and seed twice: the second roll must repeat the first, whatever was drawn in
    // between.
    const auto a = roll(7, 20, 99);
    const auto b = roll(7, 20, 99);
    for (std::size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(a[i]->getElementColorType(), b[i]->getElementColorType());
        EXPECT_EQ(a[i]->getElementShapeType(), b[i]->getElementShapeType());
        EXPECT_EQ(a[i]->getElementLifeMax(), b[i]->getElementLifeMax());
        EXPECT_EQ(a[i]->getElementSpeedMoveStep2(), b[i]->getElementSpeedMoveStep2());
    }

    // Ids come from the millisecond clock, but elements made within one millisecond (a
    // boss's children in one frame) still get ids of their own.
    const std::int64_t before = Common::getCurMiliSeconds();
    std::set<std::int64_t> ids;
    // Each element is let go as soon as its id is read, yet the set must still end up with fifty
    // different ids.
    for (int i = 0; i < 50; ++i) ids.insert(make()->getElementID());
    EXPECT_EQ(ids.size(), 50u);
    // Ids made unique within one millisecond must not fall behind the clock: even the smallest is
    // no earlier than the time read before the loop.
    EXPECT_GE(*ids.begin(), before);
}

}  // namespace
