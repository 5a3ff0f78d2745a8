// A stroke into weapons: the recognizer's answer picks the living elements of that shape,
// bottom first up to the target count, each served with one to three weapons 0.25 s apart.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/Log.h"
#include "tests/integration/HeadlessGame.h"

namespace {

using bw::Vec2;
using headless::kH;
using headless::kW;

// Fixture for the tests below: a test puts shapes on the field, hands a stroke to
// manager->touchProcess and reads the outcome from arrWeapons, from the highlight on an element
// and from the sound pool.
class TargetingTest : public headless::GameTest {
  protected:
    GameElement* placeShape(Vec2 at, int shapeType) {
        GameElement* e = placeElement(at);
        e->setElementShapeType(shapeType);
        return e;
    }

    // Highlights a stroke left on the element (a child drawn above the shape).
    static bool highlighted(GameElement* e) {
        // The highlight is known only by its z-order 9 among the sprite's children; if that order
        // changes, every EXPECT_TRUE(highlighted(...)) here fails.
        for (bw::Node* child : e->getSpriteElement()->getChildren())
            if (child->getLocalZOrder() == 9) return true;
        return false;
    }

    static int queued(const char* sound) {
        const auto& pool = CommonSound::_arrSoundPool;
        return static_cast<int>(std::count(pool.begin(), pool.end(), sound));
    }
};

TEST_F(TargetingTest, TheTemplateStrokesNameTheirOwnShapes) {
    // The autoplay and these tests draw a template of a shape; it must come back as that shape
    // through the real recognizer.
    startManager(2);
    for (int type = 1; type <= 20; ++type) {
        SCOPED_TRACE(type);
        // Both lists are emptied for each type. Otherwise the shot of type 1 would still be there
        // for type 2 and the count of one weapon would fail.
        manager->arrElements.clear();
        manager->arrWeapons.clear();
        GameElement* e = placeShape(Vec2(300, 500), type);
        manager->touchProcess(headless::strokeOfShape(type));
        EXPECT_TRUE(highlighted(e));
        EXPECT_EQ(manager->arrWeapons.size(), 1u);
    }
}

TEST_F(TargetingTest, FewerThanFivePointsAreRefusedWithALogLine) {
    startManager(2);
    placeShape(Vec2(300, 500), 9);
    std::vector<Vec2> stroke = headless::strokeOfShape(9);
    // Guards the iterators below: begin() + 5 must lie inside the stroke, and the five points must
    // be a true part of it.
    ASSERT_GT(stroke.size(), 5u);
    bw::ScopedLogCapture log;
    manager->touchProcess(std::vector<Vec2>(stroke.begin(), stroke.begin() + 4));
    EXPECT_TRUE(log.contains(">>> Too few points made. Please try again."));
    EXPECT_TRUE(manager->arrWeapons.empty());
    EXPECT_TRUE(CommonSound::_arrSoundPool.empty());

    // A fresh capture, because the first one already holds the refusal line. Only the fact of
    // recognition is checked, not which shape five points give.
    bw::ScopedLogCapture again;
    manager->touchProcess(std::vector<Vec2>(stroke.begin(), stroke.begin() + 5));
    EXPECT_FALSE(again.contains("Too few points"));
    EXPECT_TRUE(again.contains(">>>> Recognized gesture:")) << "five points are recognized";
}

TEST_F(TargetingTest, AShapeNobodyShowsLaunchesNothingAndIsSilent) {
    startManager(1);
    GameElement* e = placeShape(Vec2(300, 500), 1);
    manager->touchProcess(headless::strokeOfShape(2));
    EXPECT_TRUE(manager->arrWeapons.empty());
    EXPECT_TRUE(CommonSound::_arrSoundPool.empty());
    EXPECT_FALSE(highlighted(e));
}

TEST_F(TargetingTest, OnlyTheLowestUpToTheTargetCountAndNeverOneOnItsWayOut) {
    startManager(2);  // two targets, one shot each
    ASSERT_EQ(manager->totalTarget, 2);
    // The lowest matching element of all, so it would be chosen first if elements being removed
    // were not skipped.
    GameElement* dying = placeShape(Vec2(100, 150), 4);
    dying->setIsOnRemove(true);
    // Placed out of height order (600, 300, 900, 400), so taking the first two of the list would
    // give 600 and 300 instead of 300 and 400.
    GameElement* e600 = placeShape(Vec2(200, 600), 4);
    GameElement* e300 = placeShape(Vec2(300, 300), 4);
    GameElement* e900 = placeShape(Vec2(400, 900), 4);
    GameElement* e400 = placeShape(Vec2(500, 400), 4);
    // Lower than both expected targets but of another shape, so height alone must not select it.
    GameElement* other = placeShape(Vec2(600, 200), 5);
    manager->touchProcess(headless::strokeOfShape(4));

    EXPECT_TRUE(highlighted(e300));
    EXPECT_TRUE(highlighted(e400));
    for (GameElement* e : {dying, e600, e900, other}) EXPECT_FALSE(highlighted(e));
    ASSERT_EQ(manager->arrWeapons.size(), 2u);
    EXPECT_EQ(queued("weapon_fly.mp3"), 2);
    for (const auto& w : manager->arrWeapons) {
        const Vec2 at = w->getSpriteWeapon()->getPosition();
        EXPECT_EQ(at.y, kH * 0.125f);
        // The launch point lies in the middle tenth of the width; the bounds are cut to whole
        // numbers.
        EXPECT_GE(at.x, static_cast<int>(kW * 0.45f));
        EXPECT_LE(at.x, static_cast<int>(kW * 0.55f));
    }
}

TEST_F(TargetingTest, ShotsAtOneTargetLeaveOnePointAQuarterSecondApart) {
    struct Case {
        int type, shots;
    } cases[] = {{1, 2}, {17, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        startManager(c.type);
        placeShape(Vec2(384, 700), 3);
        manager->touchProcess(headless::strokeOfShape(3));
        // Must stop the test on a wrong count, since arrWeapons is indexed up to c.shots below.
        ASSERT_EQ(manager->arrWeapons.size(), static_cast<std::size_t>(c.shots));
        const Vec2 launch = manager->arrWeapons[0]->getSpriteWeapon()->getPosition();
        for (const auto& w : manager->arrWeapons)
            EXPECT_EQ(w->getSpriteWeapon()->getPosition(), launch);
        // Shot i leaves after i × 0.25 s.
        for (int i = 0; i < c.shots; ++i) {
            // Each round lasts 0.1 + 0.15 = 0.25 s, so the checks fall at 0.1, 0.35 and 0.6 s,
            // between the launches at 0, 0.25 and 0.5 s. At 0.35 s shots 0 and 1 have left and
            // shot 2 has not.
            seconds(0.1f);
            for (int k = 0; k < c.shots; ++k) {
                const bool left =
                    manager->arrWeapons[k]->getSpriteWeapon()->getPosition() != launch;
                EXPECT_EQ(left, k <= i) << "shot " << k << " after " << (0.1f + 0.25f * i) << " s";
            }
            seconds(0.15f);
        }
    }
}

TEST_F(TargetingTest, FewerMatchesThanTargetsServesThemAll) {
    startManager(12);  // rapier: four targets, double shot
    ASSERT_EQ(manager->totalTarget, 4);
    // Three matching elements for four targets: 3 × 2 shots = 6 weapons, not the 8 that four
    // targets would get.
    for (int i = 0; i < 3; ++i) placeShape(Vec2(150.0f + 200 * i, 500.0f + 50 * i), 6);
    manager->touchProcess(headless::strokeOfShape(6));
    EXPECT_EQ(manager->arrWeapons.size(), 6u);
}

}  // namespace
