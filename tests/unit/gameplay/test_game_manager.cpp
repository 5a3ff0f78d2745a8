// The manager's frame loop on the shipped pack: creation and the weapon, the strip and bars,
// the spawn step, housekeeping and bottom reach, level completion, life regeneration and the
// bars, pausing. Manual clock, seeded generators, null audio.
#include <gtest/gtest.h>

#include "engine/ActionManager.h"
#include "engine/Director.h"
#include "engine/Log.h"
#include "game/CommonStorage.h"
#include "tests/integration/HeadlessGame.h"

namespace {

using bw::Vec2;
using headless::kH;
using headless::kW;

// Steps the manager's parts one at a time: updateSpawn, updateElementStatus, updateOtherInfo and
// checkLevelCompletion are called directly with chosen times, and the lists, labels and CommonGame
// values are read afterwards. The spawn and regeneration countdowns lose milliseconds and fire
// only below 0, so tests stop at exactly 0 and then add a little more. The spawn clock belongs to
// the caller and is passed in, while level, life and the number left to spawn are static in
// CommonGame. startManager sets up a manager of the given weapon type and level, and frames and
// seconds let running actions play out.
class ManagerTest : public headless::GameTest {};

TEST_F(ManagerTest, TheWeaponSetsTargetsShotsAndFullLife) {
    struct Case {
        int type, targets, shots, maxLife;
    } cases[] = {
        {1, 3, 2, 130},   // double shot
        {2, 2, 1, 140},   // no shot skill
        {17, 4, 3, 380},  // triple shot
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        GameManager& m = startManager(c.type);
        EXPECT_EQ(m.curWeaponType, c.type);
        EXPECT_EQ(m.totalTarget, c.targets);
        EXPECT_EQ(m.totalShot, c.shots);
        EXPECT_EQ(CommonGame::mLifePoint, c.maxLife);
        EXPECT_FALSE(m.curWeapon->getSpriteWeapon()->isVisible()) << "it never flies";
        // The layer's shake runs under this tag, and the test of the bottom strip finds it by the
        // same number.
        EXPECT_EQ(m.earthQuakeActionTag, 99);
        EXPECT_EQ(m.lifeRegenTimeDefault, 1000);
    }
    // Bonus points on maximum life count 25 each.
    CommonGame::mArrBonusPoint["max_life"] = 2;
    startManager(1);
    EXPECT_EQ(CommonGame::mLifePoint, 180);
}

TEST_F(ManagerTest, TheStripAndBarsSitWhereThePlayerLooks) {
    GameManager& m = startManager(1);
    EXPECT_EQ(m.spriteBottom->getParent(), layer);
    EXPECT_EQ(m.spriteBottom->getAnchorPoint(), Vec2(0.5f, 0.0f));
    EXPECT_EQ(m.spriteBottom->getPosition(), Vec2(kW * 0.5f, 0));
    EXPECT_EQ(m.spriteBottom->getLocalZOrder(), 0);

    // These are the values before any information step. The life label still reads 0 although life
    // is already full.
    struct Bar {
        bw::ProgressTimer* bar;
        float y;
        int z;
        float percent;
        bw::Label* label;
        const char* text;
    } bars[] = {{m.maxLifeProgress.get(), kH * 0.12f, 2, 100, m.lblLife.get(), "0"},
                // Drawn over the elements (z-order 5) that pass under it.
                {m.levelTargetProgress.get(), kH * 0.965f, 8, 0, m.lblLevel.get(), "L: 1"}};
    for (const Bar& b : bars) {
        SCOPED_TRACE(b.text);
        EXPECT_EQ(b.bar->getParent(), layer);
        EXPECT_EQ(b.bar->getPosition(), Vec2(kW * 0.5f, b.y));
        EXPECT_EQ(b.bar->getLocalZOrder(), b.z);
        EXPECT_EQ(b.bar->getPercentage(), b.percent);
        // Midpoint (0, 0) with a change rate of (1, 0) makes the bar grow from its left end, in
        // width only.
        EXPECT_EQ(b.bar->getMidpoint(), Vec2(0, 0));
        EXPECT_EQ(b.bar->getBarChangeRate(), Vec2(1, 0));
        const bw::Size size = b.bar->getContentSize();
        ASSERT_NE(b.label, nullptr);
        EXPECT_EQ(b.label->getString(), b.text);
        EXPECT_EQ(b.label->getScale(), 0.45f);
        EXPECT_EQ(b.label->getPosition(), Vec2(size.width * 0.5f, size.height * 0.5f + 3));
        EXPECT_EQ(b.label->getLocalZOrder(), 3);
        // The frame behind, sticking out 6 points on the right.
        bool framed = false;
        // The frame is known only by its z-order of -1, behind the bar. The flag makes the test
        // fail if there is no such child, when the checks inside the loop would never run.
        for (bw::Node* child : b.bar->getChildren()) {
            if (child->getLocalZOrder() != -1) continue;
            framed = true;
            EXPECT_EQ(child->getAnchorPoint(), Vec2(1, 0.5f));
            EXPECT_EQ(child->getPosition(), Vec2(size.width + 6, size.height * 0.5f));
        }
        EXPECT_TRUE(framed);
    }
}

TEST_F(ManagerTest, TheSpawnClockCountsWholeMillisecondsAndFiresBelowZero) {
    GameManager& m = startManager(1);
    GameSpawnClock clock;
    // The fraction is cut off, not rounded: 1000 − 16 = 984.
    m.updateSpawn(0.0169f, clock);  // 16.9 ms count as 16
    EXPECT_EQ(clock.addElementTime, 984);
    clock.addElementTime = 1000;
    // Four steps of 250 ms make exactly 1000, with no fraction lost on the way.
    for (int i = 0; i < 4; ++i) m.updateSpawn(0.25f, clock);
    EXPECT_EQ(clock.addElementTime, 0);
    EXPECT_TRUE(m.arrElements.empty()) << "exactly 0 is not yet time";
    m.updateSpawn(0.25f, clock);
    EXPECT_EQ(m.arrElements.size(), 1u);
    // The clock restarts at the full 1000; the 250 ms by which it overshot are not taken off.
    EXPECT_EQ(clock.addElementTime, 1000);
    // Level 1 starts with 19 to spawn, and each spawned element takes one off.
    EXPECT_EQ(CommonGame::mCurDestroyLevel, 18);
}

TEST_F(ManagerTest, SpawningWaitsOnlyAboveTheLimit) {
    GameManager& m = startManager(1);
    GameSpawnClock clock;
    clock.totalElementLimit = 3;
    for (int i = 0; i < 3; ++i) placeElement(Vec2(100.0f + 150 * i, 600));
    // A clock at 0 and a step of 1 ms go just below 0, so each call is one chance to spawn.
    const auto fire = [&] {
        clock.addElementTime = 0;
        m.updateSpawn(0.001f, clock);
    };
    fire();
    EXPECT_EQ(m.arrElements.size(), 4u) << "at the limit one more comes";
    fire();
    EXPECT_EQ(m.arrElements.size(), 4u) << "above it spawning waits";
    EXPECT_EQ(clock.addElementTime, 1000) << "the clock restarts either way";
}

TEST_F(ManagerTest, EveryFifthLevelOpensWithABossAndAFinishedQuotaSpawnsNothing) {
    for (int level : {4, 5, 10}) {
        SCOPED_TRACE(level);
        GameManager& m = startManager(1, level);
        GameSpawnClock clock;
        // Two spawns per level, because only the first of a level divisible by 5 is a boss: the
        // second must be ordinary.
        for (int i = 0; i < 2; ++i) {
            clock.addElementTime = 0;
            m.updateSpawn(0.001f, clock);
        }
        ASSERT_EQ(m.arrElements.size(), 2u);
        EXPECT_EQ(m.arrElements[0]->getIsBoss(), level % 5 == 0);
        EXPECT_FALSE(m.arrElements[1]->getIsBoss());
        EXPECT_TRUE(m.arrElements[0]->getSpriteElement()->getNumberOfRunningActions() > 0)
            << "it starts moving";
    }
    GameManager& m = startManager(1);
    // With nothing left to spawn, a direct addElement must neither add an element nor take the
    // count below 0.
    CommonGame::mCurDestroyLevel = 0;
    m.addElement(false);
    EXPECT_TRUE(m.arrElements.empty());
    EXPECT_EQ(CommonGame::mCurDestroyLevel, 0);
}

TEST_F(ManagerTest, LifeComesBackOnePercentASecondNeverAboveTheMaximum) {
    // One percent is cut to a whole number but is at least 1: 99 gives 0.99 and so 1, 150 gives
    // 1.5 and so 1, 250 gives 2.5 and so 2.
    struct Case {
        int maxLife, gain;
    } cases[] = {{99, 1}, {150, 1}, {250, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.maxLife);
        GameManager& m = startManager(1);
        m.curWeapon->setStatMaxLife(c.maxLife);
        CommonGame::mLifePoint = 50;
        m.updateOtherInfo(1.0f);  // 1000 ms: the countdown is at 0, not below
        EXPECT_EQ(CommonGame::mLifePoint, 50);
        m.updateOtherInfo(0.001f);
        EXPECT_EQ(CommonGame::mLifePoint, 50 + c.gain);
        EXPECT_EQ(m.lifeRegenTime, 1000);
        // Another full interval passes with life already at the maximum, and the gain must not
        // lift it over.
        CommonGame::mLifePoint = c.maxLife;
        m.updateOtherInfo(1.001f);
        EXPECT_EQ(CommonGame::mLifePoint, c.maxLife);
    }
}

TEST_F(ManagerTest, TheInformationStepShowsLifeLevelAndProgress) {
    GameManager& m = startManager(1, 3);  // 27 elements at level 3
    CommonGame::mLifePoint = 1300;
    m.curWeapon->setStatMaxLife(2600);
    CommonGame::mCurDestroyLevel = 18;
    // 16 ms are too short for a regeneration tick, so life is shown as it was set.
    m.updateOtherInfo(0.016f);
    EXPECT_EQ(m.lblLife->getString(), "1,300");
    EXPECT_EQ(m.lblLevel->getString(), "L: 3");
    EXPECT_FLOAT_EQ(m.maxLifeProgress->getPercentage(), 50.0f);
    // The bar shows the part already spawned: 18 of 27 are left, which makes it 33.3 percent.
    EXPECT_FLOAT_EQ(m.levelTargetProgress->getPercentage(), 100.0f - 18 * 100.0f / 27);
}

TEST_F(ManagerTest, ALevelEndsOnlyWithNothingToSpawnOnTheFieldOrInTheAir) {
    GameManager& m = startManager(1);
    GameSpawnClock clock;
    // The conditions are broken one at a time: first an element on the field, then a weapon in the
    // air, then one element still to spawn. Only when all three are clear does the call return
    // true.
    CommonGame::mCurDestroyLevel = 0;
    CommonGame::mLifePoint = 10;
    GameElement* e = placeElement(Vec2(300, 600));
    EXPECT_FALSE(m.checkLevelCompletion(clock));
    placeWeapon(e);
    m.arrElements.clear();
    EXPECT_FALSE(m.checkLevelCompletion(clock)) << "a weapon is still flying";
    m.arrWeapons.clear();
    CommonGame::mCurDestroyLevel = 1;
    EXPECT_FALSE(m.checkLevelCompletion(clock));
    CommonGame::mCurDestroyLevel = 0;

    EXPECT_TRUE(m.checkLevelCompletion(clock));
    EXPECT_EQ(CommonGame::mLevel, 2);
    EXPECT_EQ(CommonGame::mLifePoint, 130);
    EXPECT_EQ(CommonGame::mCurDestroyLevel, 23);
    // The limit follows the new level, 40 + 2 / 2 = 41, and is written into the caller's clock.
    EXPECT_EQ(clock.totalElementLimit, 41);
    EXPECT_EQ(CommonGame::mBonusPoint, 1);
    EXPECT_EQ(levelUps, 1);
    EXPECT_EQ(CommonStorage::sharedStorage()->getBestLevel(), 3) << "a fresh store's best is 3";
    EXPECT_EQ(CommonStorage::sharedStorage()->getSaveLastSelectedLevel(), 2);

    // Level 10 reached by play: 40 + 10 / 2.
    CommonGame::mLevel = 9;
    CommonGame::mCurDestroyLevel = 0;
    EXPECT_TRUE(m.checkLevelCompletion(clock));
    EXPECT_EQ(clock.totalElementLimit, 45);
    EXPECT_EQ(CommonStorage::sharedStorage()->getBestLevel(), 10);
    // An ordinary level 10 would have 55 to spawn; as a boss level it has 55 / 5 = 11.
    EXPECT_EQ(CommonGame::mCurDestroyLevel, 11) << "a boss level has a fifth of 55";
}

TEST_F(ManagerTest, ALevelUpWithNoPopupInstalledSaysSoOnce) {
    // An empty popup takes out any that is installed, so the level-up has nothing to show.
    GameManager::setLevelUpPopup({});
    GameManager& m = startManager(1);
    GameSpawnClock clock;
    bw::ScopedLogCapture log;
    // Two level-ups, from 1 to 2 and from 2 to 3, so that a line logged on each would be counted
    // twice.
    for (int i = 0; i < 2; ++i) {
        CommonGame::mCurDestroyLevel = 0;
        EXPECT_TRUE(m.checkLevelCompletion(clock));
    }
    int lines = 0;
    for (const auto& line : log.lines()) lines += line.find("level-up") != std::string::npos;
    EXPECT_EQ(lines, 1) << "said once";
    EXPECT_EQ(CommonGame::mLevel, 3) << "the level-up itself still happens";
}

TEST_F(ManagerTest, TheBottomCostsLifeTintsTheStripAndShakesTheLayerBackToTheOrigin) {
    GameManager& m = startManager(1);
    // The box reaches 48 below the centre, so y 121 puts its bottom at 73, one point clear of the
    // strip, and y 119 puts it at 71, inside.
    GameElement* e = placeElement(Vec2(300, 121));
    // Set by hand because housekeeping starts a stopped element moving again.
    e->setMovingStatus(GameElement::kStageLastStep);  // on its way down, not stopped
    m.updateElementStatus(0.016f);
    EXPECT_FALSE(e->getIsOnRemove()) << "the strip is 72 high: a box from 73 up is clear";
    e->getSpriteElement()->setPosition(300, 119);  // box bottom at 71
    m.updateElementStatus(0.016f);
    ASSERT_TRUE(e->getIsOnRemove());
    bw::ActionManager& actions = director()->getActionManager();
    // One action on the strip is the tint; the shake is on the layer, under its own tag.
    EXPECT_EQ(actions.getNumberOfRunningActionsInTarget(m.spriteBottom.get()), 1u);
    EXPECT_NE(actions.getActionByTag(99, layer), nullptr);
    frames(3);
    EXPECT_NE(layer->getPosition(), Vec2(0, 0)) << "shaking";
    // Long enough for both to finish: the layer has to end exactly at the origin and the strip in
    // plain white, or each hit would leave a trace.
    seconds(0.6f);
    EXPECT_EQ(layer->getPosition(), Vec2(0, 0));
    EXPECT_EQ(m.spriteBottom->getColor(), bw::Color3B(255, 255, 255));
    // An element that gets through costs its maximum life, taken from the full 130.
    EXPECT_EQ(CommonGame::mLifePoint, 130 - static_cast<int>(e->getElementLifeMax()));
    // Faded and ready: the next housekeeping lets it go.
    m.updateElementStatus(0.016f);
    EXPECT_TRUE(m.arrElements.empty());
}

TEST_F(ManagerTest, HousekeepingRestartsStoppedElements) {
    GameManager& m = startManager(1);
    GameElement* e = placeElement(Vec2(300, 900));
    EXPECT_TRUE(e->isOnStopping());
    m.updateElementStatus(0.016f);
    // A single housekeeping step is enough to bring a placed element from stopped to its first
    // stage.
    EXPECT_EQ(e->getMovingStatus(), GameElement::kStageStep1);
}

TEST_F(ManagerTest, PausingHoldsEveryElementAndWeaponUntilResumed) {
    GameManager& m = startManager(1);
    GameElement* e = placeElement(Vec2(300, 900));
    e->startMoving();
    GameWeapon* w = placeWeapon(e);
    w->getSpriteWeapon()->setPosition(384, 128);
    w->attackFly(Vec2(384, 900), 0);
    // Both must be on their way before the pause, or standing still would prove nothing.
    frames(2);
    m.pauseGame();
    const Vec2 elementAt = e->getSpriteElement()->getPosition();
    const Vec2 weaponAt = w->getSpriteWeapon()->getPosition();
    // A whole second passes for the actions while paused, and neither sprite may move in it.
    seconds(1);
    EXPECT_EQ(e->getSpriteElement()->getPosition(), elementAt);
    EXPECT_EQ(w->getSpriteWeapon()->getPosition(), weaponAt);
    m.resumeGame();
    frames(2);
    EXPECT_NE(e->getSpriteElement()->getPosition(), elementAt);
    EXPECT_NE(w->getSpriteWeapon()->getPosition(), weaponAt);
}

TEST_F(ManagerTest, TheListsCopyOutAndReplaceWhole) {
    GameManager& m = startManager(1);
    GameElement* e = placeElement(Vec2(300, 900));
    // This extra hold keeps the element alive whatever the lists do, so comparing with the plain
    // pointer below stays meaningful.
    bw::RefPtr<GameElement> held = e;
    auto copy = m.getArrElements();
    ASSERT_EQ(copy.size(), 1u);
    // The list passed in is the one being replaced, so emptying it before reading it would lose
    // the elements.
    m.setArrElements(m.arrElements);  // its own list: nothing happens
    EXPECT_EQ(m.arrElements.size(), 1u);
    m.setArrElements({});
    EXPECT_TRUE(m.arrElements.empty());
    EXPECT_EQ(copy[0].get(), e) << "the copy keeps its own hold";
    copy.clear();
    held.reset();
}

TEST_F(ManagerTest, ASavedFieldComesBackInAnotherManager) {
    // The link has to be installed before saveGame, which reaches the field through it.
    installGameLinks();
    startManager(1, 4);
    CommonGame::isStartGame = true;
    CommonGame::lCurScore = 321;
    placeElement(Vec2(200, 600))->setElementShapeType(5);
    placeElement(Vec2(500, 700))->setElementShapeType(7);
    CommonGame::saveGame();  // through the installed link, the playing scene being current
    ASSERT_TRUE(CommonStorage::sharedStorage()->getSaveStatus());

    // A new game, another weapon type and a stray element at (100, 100) make sure that what is
    // checked below comes from the save.
    CommonGame::newGameSword();
    startManager(2);
    placeElement(Vec2(100, 100));
    manager->load();
    EXPECT_EQ(CommonGame::mLevel, 4);
    EXPECT_EQ(CommonGame::lCurScore, 321);
    // Two, not three: loading replaces the field and the stray element is gone.
    ASSERT_EQ(manager->arrElements.size(), 2u);
    // The elements come back in the order they were placed, the first known by its shape and the
    // second by its position.
    EXPECT_EQ(manager->arrElements[0]->getElementShapeType(), 5);
    EXPECT_EQ(manager->arrElements[1]->getSpriteElement()->getPosition(), Vec2(500, 700));
}

TEST_F(ManagerTest, TheManagerGoneLeavesNoDanglingGameManager) {
    startManager(1);
    ASSERT_EQ(CommonGame::gManager, manager.get());
    manager.reset();
    // A hold left in the autorelease pool would keep the manager alive past the reset, so the pool
    // is drained before the global pointer is checked.
    bw::AutoreleasePool::current().drain();
    EXPECT_EQ(CommonGame::gManager, nullptr);
}

}  // namespace
