// CommonGame: the one game in progress and the game's tuning formulas. Static members only:
// mode, level, score, life points, weapon type, bonus points (won and spent), elements still to
// spawn and the game manager of the game being played; static functions for how many elements
// a level has, how strong and how frequent bosses, veterans and their children are, and how
// bonus points raise a weapon's stats. It keeps the best level and the gold in the store.
//
// It does not own or know the game manager: the gameplay layer installs, next to gManager,
// the two calls that save and load through it (see CommonGame::Links). Until then saveGame
// and loadGame do nothing. Whether the playing scene is current is Common::isPlayingScene.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>

class GameManager;

class CommonGame {
  public:
    CommonGame() = delete;

    // --- the game in progress ---
    static std::int32_t iCurMode;     // 1 Flash, 2 Sword (the only mode played)
    static std::int32_t mWeaponType;  // 1 ... 18
    static std::int32_t mLevel;       // from 1
    static std::int32_t mBonusPoint;  // won, not yet spent
    static std::map<std::string, std::int32_t> mArrBonusPoint;  // spent, by stat name
    static std::int32_t mCurDestroyLevel;  // elements of this level still to spawn
    static GameManager* gManager;          // not owned; set by the playing layer
    static std::int32_t mLifePoint;
    static bool isStartGame;
    static bool isOver;
    static std::int32_t lCurScore;  // also the gold this game earns

    // Stat names that bonus points raise.
    static constexpr const char* kStatAttack = "attack";
    static constexpr const char* kStatRange = "range";
    static constexpr const char* kStatSpeed = "speed";
    static constexpr const char* kStatMaxLife = "max_life";
    static constexpr const char* kLeaderboardSword = "grp.runeward.mission";

    // What CommonGame needs from the gameplay and screen layers; any call may be empty.
    struct Links {
        std::function<void(GameManager&)> saveGame;  // the manager's save
        std::function<void(GameManager&)> loadGame;  // the manager's load
    };
    static void setLinks(Links links);

    static bool isModeFlash() { return iCurMode == 1; }
    static bool isModeSword() { return iCurMode == 2; }
    static void newGameFlash();
    static void newGameSword();
    static void _newGame();

    // "grp.runeward.mission" in Sword mode, empty otherwise.
    static std::string getLeaderBoardType();

    // base + bonusPoints × the stat's step (attack 5, range 15, speed 10, max_life 25, else 0).
    static std::int32_t getWeaponStat(std::int32_t base, std::int32_t bonusPoints,
                                      const std::string& statName);
    // The same with the points spent on that stat in this game.
    static std::int32_t getWeaponStat(std::int32_t base, const std::string& statName);

    // Children per attack of a boss, 1 ... 100.
    static std::int32_t getAttackTotal(std::int32_t level);
    // Milliseconds between a boss's attacks.
    static std::int32_t getAttackTime(std::int32_t level);
    // Life of an attacking child; from mLevel (the argument is not used).
    static std::int32_t getBossChildLife(std::int32_t level);
    // Elements of a level; a fifth of them on a boss level (mLevel a multiple of 5).
    static std::int32_t getDestroyPerLevel(std::int32_t level);
    // Life added to a boss; from mLevel (the argument is not used).
    static std::int32_t getBonusLifeForBoss(std::int32_t level);
    // The most elements on the field before spawning waits.
    static std::int32_t getTotalElementLimitPerLevel(std::int32_t level, std::int32_t baseLimit);

    // One roll in [1, 100] each: a new element turns veteran with mLevel / 2 percent.
    static bool getRateElementVeteran();
    static bool getRateElementVeteranFromAttack(std::int32_t percent);
    static bool getRateElementVeteranFromBoss();     // 5 %
    static bool getRateElementVeteranFromVeteran();  // 3 %

    // Saves the game through the manager, only with a manager and the playing scene current.
    static void saveGame();
    static void loadGame();
    // Stores max(stored best level, mLevel).
    static void setBestLevel();
    // Adds this game's score to the stored gold; a score already added in this game is not
    // added again (only what was earned since).
    static void saveGoldScore();
    // The part of lCurScore already added to the gold. It belongs to the game in progress, so
    // a saved game keeps it and a restored one sets it back; a new game starts at 0.
    static std::int32_t getBankedScore() { return lBankedScore; }
    static void setBankedScore(std::int32_t banked) { lBankedScore = banked; }

  private:
    // The part of lCurScore already in the stored gold; a new game starts at 0.
    static std::int32_t lBankedScore;
};
