// The game-wide values and formulas: the level table at its telling levels, weapon stats with
// bonus points, the veteran rolls against a seeded generator, a new game, saving through the
// manager's links, the best level and the gold.
#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "engine/KeyValueStore.h"
#include "engine/Random.h"
#include "game/Common.h"
#include "game/CommonGame.h"
#include "game/CommonStorage.h"

namespace {

class CommonGameTest : public ::testing::Test {
  protected:
    void SetUp() override {
        bw::KeyValueStore::setInstance(&store_);
        CommonGame::newGameSword();
        CommonGame::gManager = nullptr;
        CommonGame::setLinks({});
    }
    void TearDown() override {
        CommonGame::gManager = nullptr;
        CommonGame::setLinks({});
        Common::setCurrentSceneIdSource({});
        CommonGame::newGameSword();
        bw::KeyValueStore::setInstance(nullptr);
    }

    // Whether the veteran roll at the current level matches "r <= percent" draw for draw.
    static bool veteranRollFollows(int percent) {
        constexpr int kDraws = 300;
        bw::seedRandom(2024);
        std::vector<int> rolls;
        for (int i = 0; i < kDraws; ++i) rolls.push_back(Common::getRandomNumber(1, 100));
        bw::seedRandom(2024);
        for (int i = 0; i < kDraws; ++i) {
            if (CommonGame::getRateElementVeteran() != (rolls[i] <= percent)) return false;
        }
        return true;
    }

    bw::MemoryStore store_;
};

TEST_F(CommonGameTest, LevelValuesAtTheTellingLevels) {
    struct Row {
        int level, elements, children, intervalMs, childLife, bossBonus, veteranPercent,
            elementLimit;
    };
    const Row rows[] = {
        {1, 19, 1, 3000, 3, 0, 0, 40},
        {2, 23, 1, 3000, 4, 0, 1, 41},
        {4, 31, 1, 3000, 6, 0, 2, 42},
        {5, 7, 2, 4000, 7, 1000, 2, 42},
        {6, 39, 2, 4000, 8, 1000, 3, 43},
        {9, 51, 2, 4000, 11, 1000, 4, 44},
        {10, 11, 4, 5000, 12, 2000, 5, 45},
        {16, 79, 6, 6000, 18, 3000, 8, 48},
        {20, 19, 8, 7000, 22, 4000, 10, 50},
        {50, 43, 20, 13000, 52, 10000, 25, 65},
        {250, 203, 100, 53000, 252, 50000, 100, 165},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.level);
        CommonGame::mLevel = r.level;
        EXPECT_EQ(CommonGame::getDestroyPerLevel(r.level), r.elements);
        EXPECT_EQ(CommonGame::getAttackTotal(r.level), r.children);
        EXPECT_EQ(CommonGame::getAttackTime(r.level), r.intervalMs);
        EXPECT_EQ(CommonGame::getBossChildLife(r.level), r.childLife);
        EXPECT_EQ(CommonGame::getBonusLifeForBoss(r.level), r.bossBonus);
        EXPECT_TRUE(veteranRollFollows(r.veteranPercent));
        EXPECT_EQ(CommonGame::getTotalElementLimitPerLevel(r.level, 40), r.elementLimit);
    }
}

TEST_F(CommonGameTest, ChildrenPerAttackStepsAndCaps) {
    for (int level = -3; level <= 4; ++level) EXPECT_EQ(CommonGame::getAttackTotal(level), 1);
    for (int level = 5; level <= 9; ++level) EXPECT_EQ(CommonGame::getAttackTotal(level), 2);
    EXPECT_EQ(CommonGame::getAttackTotal(249), 98);
    for (int level : {250, 254, 255, 1000, 100000}) {
        EXPECT_EQ(CommonGame::getAttackTotal(level), 100);
    }
}

TEST_F(CommonGameTest, LevelArgumentAndCurrentLevel) {
    // The child life and the boss bonus follow the level being played, not the argument; the
    // element count takes its size from the argument and its boss cut from the level played.
    CommonGame::mLevel = 7;
    EXPECT_EQ(CommonGame::getBossChildLife(100), 9);
    EXPECT_EQ(CommonGame::getBonusLifeForBoss(100), 1000);
    EXPECT_EQ(CommonGame::getDestroyPerLevel(10), 55);
    CommonGame::mLevel = 10;
    EXPECT_EQ(CommonGame::getDestroyPerLevel(10), 11);
}

TEST_F(CommonGameTest, WeaponStatAddsTheSpentPoints) {
    struct Case {
        const char* stat;
        int expected;  // base 100, 3 points
    };
    const Case cases[] = {{"attack", 115},   {"range", 145}, {"speed", 130},
                          {"max_life", 175}, {"luck", 100},  {"", 100}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stat);
        EXPECT_EQ(CommonGame::getWeaponStat(100, 3, c.stat), c.expected);
        CommonGame::mArrBonusPoint[c.stat] = 3;
        EXPECT_EQ(CommonGame::getWeaponStat(100, c.stat), c.expected);
    }
    EXPECT_EQ(CommonGame::getWeaponStat(100, 0, "range"), 100);

    // An unknown name counts as no points and is entered with 0.
    CommonGame::mArrBonusPoint.clear();
    EXPECT_EQ(CommonGame::getWeaponStat(475, "range"), 475);
    ASSERT_EQ(CommonGame::mArrBonusPoint.count("range"), 1u);
    EXPECT_EQ(CommonGame::mArrBonusPoint["range"], 0);
}

TEST_F(CommonGameTest, VeteranRollsAtTheirEnds) {
    bw::seedRandom(7);
    CommonGame::mLevel = 1;
    for (int i = 0; i < 500; ++i) EXPECT_FALSE(CommonGame::getRateElementVeteran());
    CommonGame::mLevel = 200;
    for (int i = 0; i < 500; ++i) EXPECT_TRUE(CommonGame::getRateElementVeteran());
    for (int i = 0; i < 500; ++i) {
        EXPECT_FALSE(CommonGame::getRateElementVeteranFromAttack(0));
        EXPECT_TRUE(CommonGame::getRateElementVeteranFromAttack(100));
    }
    // The boss and veteran children: 5 % and 3 % of one draw each.
    bw::seedRandom(31);
    std::vector<int> rolls;
    for (int i = 0; i < 400; ++i) rolls.push_back(Common::getRandomNumber(1, 100));
    bw::seedRandom(31);
    for (int i = 0; i < 400; i += 2) {
        EXPECT_EQ(CommonGame::getRateElementVeteranFromBoss(), rolls[i] <= 5);
        EXPECT_EQ(CommonGame::getRateElementVeteranFromVeteran(), rolls[i + 1] <= 3);
    }
}

TEST_F(CommonGameTest, NewGameResetsTheGameValues) {
    CommonGame::iCurMode = 1;
    CommonGame::lCurScore = 900;
    CommonGame::isOver = true;
    CommonGame::isStartGame = true;
    CommonGame::mLevel = 12;
    CommonGame::mCurDestroyLevel = 30;
    CommonGame::mWeaponType = 9;
    CommonGame::mBonusPoint = 4;
    CommonGame::mArrBonusPoint = {{"attack", 2}, {"luck", 1}};
    CommonGame::mLifePoint = 70;

    CommonGame::newGameSword();
    EXPECT_TRUE(CommonGame::isModeSword());
    EXPECT_FALSE(CommonGame::isModeFlash());
    EXPECT_EQ(CommonGame::lCurScore, 0);
    EXPECT_FALSE(CommonGame::isOver);
    EXPECT_FALSE(CommonGame::isStartGame);
    EXPECT_EQ(CommonGame::mLevel, 1);
    EXPECT_EQ(CommonGame::mCurDestroyLevel, 0);
    EXPECT_EQ(CommonGame::mWeaponType, 1);
    EXPECT_EQ(CommonGame::mBonusPoint, 0);
    const std::map<std::string, std::int32_t> spent = {
        {"attack", 0}, {"max_life", 0}, {"range", 0}, {"speed", 0}};
    EXPECT_EQ(CommonGame::mArrBonusPoint, spent);
    EXPECT_EQ(CommonGame::mLifePoint, 0);
    EXPECT_EQ(CommonGame::getLeaderBoardType(), "grp.runeward.mission");

    CommonGame::newGameFlash();
    EXPECT_TRUE(CommonGame::isModeFlash());
    EXPECT_EQ(CommonGame::getLeaderBoardType(), "");
}

TEST_F(CommonGameTest, SavingNeedsAManagerAndThePlayingScene) {
    int saves = 0, loads = 0;
    bool playing = false;
    CommonGame::setLinks({[&](GameManager&) { ++saves; }, [&](GameManager&) { ++loads; }});
    Common::setCurrentSceneIdSource([&] { return playing ? 3 : 1; });  // 3: the playing scene
    auto* manager = reinterpret_cast<GameManager*>(&saves);  // never looked into

    CommonGame::saveGame();  // no manager
    playing = true;
    CommonGame::saveGame();
    CommonGame::loadGame();
    EXPECT_EQ(saves, 0);
    EXPECT_EQ(loads, 0);

    CommonGame::gManager = manager;
    playing = false;
    CommonGame::saveGame();  // another scene is current
    EXPECT_EQ(saves, 0);
    playing = true;
    CommonGame::saveGame();
    CommonGame::loadGame();
    EXPECT_EQ(saves, 1);
    EXPECT_EQ(loads, 1);

    Common::setCurrentSceneIdSource({});  // no scene handler: the playing scene is not current
    CommonGame::saveGame();
    EXPECT_EQ(saves, 1);
    CommonGame::setLinks({});  // nothing installed: nothing happens
    CommonGame::saveGame();
    CommonGame::loadGame();
    EXPECT_EQ(saves, 1);
}

TEST_F(CommonGameTest, BestLevelNeverDropsAndGoldAddsUp) {
    CommonStorage* storage = CommonStorage::sharedStorage();
    CommonGame::mLevel = 2;
    CommonGame::setBestLevel();
    EXPECT_EQ(storage->getBestLevel(), 3);  // the default stays
    CommonGame::mLevel = 8;
    CommonGame::setBestLevel();
    CommonGame::mLevel = 5;
    CommonGame::setBestLevel();
    EXPECT_EQ(storage->getBestLevel(), 8);

    CommonGame::lCurScore = 1234;
    CommonGame::saveGoldScore();
    EXPECT_EQ(storage->getGold(), 11234);

    // Gold near the top of the int range is held there, not wrapped negative.
    CommonGame::newGameSword();
    storage->setGold(std::numeric_limits<std::int32_t>::max() - 10);
    CommonGame::lCurScore = 500;
    CommonGame::saveGoldScore();
    EXPECT_EQ(storage->getGold(), std::numeric_limits<std::int32_t>::max());
}

TEST_F(CommonGameTest, AScoreIsBankedIntoTheGoldOnce) {
    // Restart pressed in the pause popup banks the score before the answer; after a "no" the
    // run goes on, and the game-over popup banks it again. Only what was earned in between
    // may be added the second time.
    CommonStorage* storage = CommonStorage::sharedStorage();
    storage->setGold(100);
    CommonGame::lCurScore = 40;
    CommonGame::saveGoldScore();  // restart pressed, answered "no"
    EXPECT_EQ(storage->getGold(), 140);
    CommonGame::saveGoldScore();  // pressed again straight away
    EXPECT_EQ(storage->getGold(), 140);
    CommonGame::lCurScore = 65;
    CommonGame::saveGoldScore();  // game over
    EXPECT_EQ(storage->getGold(), 165);

    CommonGame::newGameSword();  // a new run banks from zero
    CommonGame::lCurScore = 10;
    CommonGame::saveGoldScore();
    EXPECT_EQ(storage->getGold(), 175);
}

TEST_F(CommonGameTest, ARestoredBankedPartIsNotPaidAgain) {
    // A resumed game sets back the part of its score that was already paid before the save.
    CommonStorage* storage = CommonStorage::sharedStorage();
    storage->setGold(1000);
    CommonGame::lCurScore = 50;
    CommonGame::setBankedScore(30);
    CommonGame::saveGoldScore();
    EXPECT_EQ(storage->getGold(), 1020);
    EXPECT_EQ(CommonGame::getBankedScore(), 50);

    CommonGame::newGameSword();
    EXPECT_EQ(CommonGame::getBankedScore(), 0);
}

}  // namespace
