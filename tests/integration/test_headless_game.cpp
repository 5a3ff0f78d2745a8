// Whole games without a window: the stand-in playing layer runs a real manager frame by frame,
// strokes go through the real recognizer, and the seeded generators make every run repeatable.
#include <gtest/gtest.h>

#include <algorithm>
#include <tuple>
#include <vector>

#include "fx/FXLightning.h"
#include "tests/integration/HeadlessGame.h"
#include "tests/integration/StandInPlayingLayer.h"

namespace {

using headless::StandInPlayingLayer;

constexpr int kStraightWeapon = 1;  // sword: straight flight, double shot
constexpr int kCurveWeapon = 4;     // darkness sword: Curve & Rotate

class HeadlessGameTest : public headless::HeadlessTest {
  protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        playing = StandInPlayingLayer::create();
        scene->addChild(playing);
    }

    void TearDown() override {
        playing->dropManager();
        HeadlessTest::TearDown();
    }

    // The element nearest the bottom that is not on its way out; null when none.
    GameElement* lowestElement() const {
        GameElement* lowest = nullptr;
        for (const auto& e : playing->manager()->arrElements) {
            if (e->getIsOnRemove()) continue;
            if (!lowest || GameElement::sortAscending(e.get(), lowest)) lowest = e.get();
        }
        return lowest;
    }

    // Every half second, the shape of the lowest element, until `done` or `limit` seconds.
    template <class Done>
    void autoplay(Done done, float limit) {
        const int frameLimit = static_cast<int>(limit * 60);
        for (int f = 0; f < frameLimit && !done() && !CommonGame::isOver; ++f) {
            if (f % 30 == 0) {
                if (GameElement* target = lowestElement())
                    playing->endStroke(headless::strokeOfShape(target->getElementShapeType()));
            }
            frames(1);
            for (bw::Node* child : playing->getChildren())
                if (dynamic_cast<FXLightning*>(child)) ++boltFrames;
        }
    }

    // A fresh playing layer in place of the old one (which goes with everything it runs).
    void replaceLayer() {
        playing->dropManager();
        playing->removeFromParentAndCleanup(true);
        playing = StandInPlayingLayer::create();
        scene->addChild(playing);
    }

    int boltFrames = 0;  // frames x bolts on the playing layer during autoplay

    StandInPlayingLayer* playing = nullptr;
};

TEST_F(HeadlessGameTest, TheSixStepsRunEveryFrameInTheirOrder) {
    std::vector<std::string> steps;
    playing->stepLog = &steps;
    playing->startGame(1, kStraightWeapon);
    frames(2);
    const std::vector<std::string> one = {"update", "spawn", "status", "attack", "info", "strokes"};
    std::vector<std::string> two = one;
    two.insert(two.end(), one.begin(), one.end());
    EXPECT_EQ(steps, two);
    playing->stepLog = nullptr;
}

TEST_F(HeadlessGameTest, StrokesOfTheLowestShapeReachLevelThreeWithEitherFlight) {
    for (int weapon : {kStraightWeapon, kCurveWeapon}) {
        SCOPED_TRACE(weapon);
        headless::seedAll(7);
        levelUps = 0;
        playing->startGame(1, weapon);
        autoplay([] { return CommonGame::mLevel >= 3; }, 400.0f);
        EXPECT_FALSE(CommonGame::isOver);
        EXPECT_EQ(CommonGame::mLevel, 3);
        EXPECT_EQ(levelUps, 2) << "one level-up popup per completed level";
        EXPECT_EQ(CommonGame::mBonusPoint, 2);
        EXPECT_GT(CommonGame::lCurScore, 0);
        EXPECT_EQ(store.getInt("game_sword_last_selected_level", 0), 3);
        // Level 3 opens with its whole quota to spawn and life refilled.
        EXPECT_EQ(
            CommonGame::mCurDestroyLevel + static_cast<int>(playing->manager()->arrElements.size()),
            CommonGame::getDestroyPerLevel(3));
        playing->removeListeners();
        playing->dropManager();
        frames(2);
    }
}

TEST_F(HeadlessGameTest, WithoutStrokesLifeRunsOutAndTheLoopStops) {
    playing->startGame(1, kStraightWeapon);
    for (int f = 0; f < 200 * 60 && !playing->gameOverStarted; ++f) frames(1);
    ASSERT_TRUE(CommonGame::isOver);
    EXPECT_EQ(CommonGame::mLifePoint, 0);
    EXPECT_EQ(CommonGame::mLevel, 1);
    EXPECT_EQ(CommonGame::lCurScore, 0);
    // The loop is unscheduled: nothing spawns any more.
    const int toSpawn = CommonGame::mCurDestroyLevel;
    seconds(3);
    EXPECT_EQ(CommonGame::mCurDestroyLevel, toSpawn);
    const auto played = audio.effectsPlayed();
    EXPECT_EQ(std::count(played.begin(), played.end(), "game_over.mp3"), 1);
}

// What a run leaves behind, to compare two runs.
struct Field {
    int score, level, life, toSpawn;
    std::vector<std::tuple<float, float, int, int, int>> elements;
    bool operator==(const Field&) const = default;
};

TEST_F(HeadlessGameTest, TheSameSeedAndStrokesPlayTheSameGame) {
    std::vector<Field> runs;
    for (int run = 0; run < 2; ++run) {
        headless::seedAll(99);
        playing->startGame(1, kCurveWeapon);
        autoplay([] { return false; }, 45.0f);
        Field field{CommonGame::lCurScore,
                    CommonGame::mLevel,
                    CommonGame::mLifePoint,
                    CommonGame::mCurDestroyLevel,
                    {}};
        for (const auto& e : playing->manager()->arrElements) {
            const bw::Vec2 at = e->getSpriteElement()->getPosition();
            field.elements.emplace_back(at.x, at.y, e->getElementLife(), e->getElementShapeType(),
                                        e->getElementColorType());
        }
        runs.push_back(field);
        replaceLayer();
        frames(2);
    }
    EXPECT_GT(runs[0].score, 0);
    EXPECT_FALSE(runs[0].elements.empty());
    EXPECT_EQ(runs[0], runs[1]);
}

// Elements, weapons and the manager itself go while weapons fly, bolts flicker and heals are
// on their way; nothing may reach them afterwards (the sanitizer build is the judge).
TEST_F(HeadlessGameTest, ObjectsFreedMidFlightAreNeverTouchedAgain) {
    for (int weapon : {13, 14, 16}) {  // fork lightning; bounce and poison; life steal
        SCOPED_TRACE(weapon);
        playing->startGame(3, weapon);
        GameManager* manager = playing->manager();
        manager->curWeapon->setSkillConfigVampireAttackPercent(100);
        boltFrames = 0;
        autoplay([] { return false; }, 30.0f);  // the field comes within reach and is shot at
        EXPECT_GT(CommonGame::lCurScore, 0);
        if (weapon == 13) {
            EXPECT_GT(boltFrames, 0);
        }
        for (int round = 0; round < 6; ++round) {
            autoplay([] { return false; }, 1.0f);
            if (round % 3 == 0) {
                for (const auto& e : manager->arrElements) e->attackElement(1000000, false, true);
            } else if (round % 3 == 1) {
                manager->setArrElements({});  // gone at once, mid-flight
            } else {
                manager->setArrWeapons({});
            }
            frames(10);
        }
        autoplay([] { return false; }, 1.0f);
        playing->removeListeners();
        replaceLayer();  // weapons, bolts and heal labels still under way
        seconds(4);
    }
}

}  // namespace
