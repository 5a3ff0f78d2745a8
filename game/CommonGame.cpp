/*
 * Holds the state of the game in progress in static fields and derives level, boss and weapon
 * numbers from it. A new game sets the mode and then resets the rest through _newGame. Several
 * formulas read mLevel instead of their argument, so mLevel must be current before they are
 * called. Saving and loading pass gManager to the installed links, while best level and gold go
 * straight to CommonStorage.
 */
#include "game/CommonGame.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "game/Common.h"
#include "game/CommonStorage.h"

std::int32_t CommonGame::iCurMode = 2;
std::int32_t CommonGame::mWeaponType = 1;
std::int32_t CommonGame::mLevel = 1;
std::int32_t CommonGame::mBonusPoint = 0;
std::map<std::string, std::int32_t> CommonGame::mArrBonusPoint;
std::int32_t CommonGame::mCurDestroyLevel = 0;
GameManager* CommonGame::gManager = nullptr;
std::int32_t CommonGame::mLifePoint = 0;
bool CommonGame::isStartGame = false;
bool CommonGame::isOver = false;
std::int32_t CommonGame::lCurScore = 0;
std::int32_t CommonGame::lBankedScore = 0;

namespace {
CommonGame::Links& links() {
    static CommonGame::Links installed;
    return installed;
}
}  // namespace

void CommonGame::setLinks(Links newLinks) {
    links() = std::move(newLinks);
}

// --- modes and a new game ---

void CommonGame::newGameFlash() {
    iCurMode = 1;
    _newGame();
}

void CommonGame::newGameSword() {
    iCurMode = 2;
    _newGame();
}

// Leaves the mode, gManager and the stored gold alone. Score not yet banked is lost here, so
// saveGoldScore has to run first. Score and banked part are zeroed together, because a leftover
// banked part would be subtracted from the new game's earnings.
void CommonGame::_newGame() {
    lCurScore = 0;
    lBankedScore = 0;
    isOver = false;
    isStartGame = false;
    mLevel = 1;
    mCurDestroyLevel = 0;
    mWeaponType = 1;
    mBonusPoint = 0;
    mArrBonusPoint.clear();
    mArrBonusPoint[kStatAttack] = 0;
    mArrBonusPoint[kStatRange] = 0;
    mArrBonusPoint[kStatSpeed] = 0;
    mArrBonusPoint[kStatMaxLife] = 0;
    mLifePoint = 0;
}

std::string CommonGame::getLeaderBoardType() {
    return isModeSword() ? kLeaderboardSword : "";
}

// --- weapon stats ---

std::int32_t CommonGame::getWeaponStat(std::int32_t base, std::int32_t bonusPoints,
                                       const std::string& statName) {
    std::int32_t step = 0;
    if (statName == kStatAttack) {
        step = 5;
    } else if (statName == kStatRange) {
        step = 15;
    } else if (statName == kStatSpeed) {
        step = 10;
    } else if (statName == kStatMaxLife) {
        step = 25;
    }
    // Three points on range with a base of 100 give 100 + 3 * 15 = 145; an unknown name returns
    // the base.
    return base + bonusPoints * step;
}

std::int32_t CommonGame::getWeaponStat(std::int32_t base, const std::string& statName) {
    // The map lookup inserts a zero entry for a name it does not hold, so this read can grow
    // mArrBonusPoint.
    return getWeaponStat(base, mArrBonusPoint[statName], statName);
}

// --- level formulas ---

std::int32_t CommonGame::getAttackTotal(std::int32_t level) {
    // The division drops the remainder, so the total moves every five levels: 1 to 4 give 0,
    // raised to 1 below, 5 to 9 give 2, and from 250 on it stays at 100.
    const std::int32_t total = (level / 5) * 2;
    if (total <= 0) return 1;
    if (total > 100) return 100;
    return total;
}

std::int32_t CommonGame::getAttackTime(std::int32_t level) {
    // Levels 1 to 4 wait 3000 ms and 5 to 9 wait 4000: the pause lengthens as the attacks grow.
    return (level / 5) * 1000 + 3000;
}

std::int32_t CommonGame::getBossChildLife(std::int32_t /*level*/) {
    return mLevel + 2;
}

std::int32_t CommonGame::getDestroyPerLevel(std::int32_t level) {
    const std::int32_t count = level * 4 + 15;
    // The count comes from the argument but the boss test from mLevel, so the two should agree. At
    // level 5, 35 elements become 7.
    if (mLevel % 5 == 0) return static_cast<std::int32_t>(static_cast<float>(count) * 0.2f);
    return count;
}

std::int32_t CommonGame::getBonusLifeForBoss(std::int32_t /*level*/) {
    return (mLevel / 5) * 1000;
}

std::int32_t CommonGame::getTotalElementLimitPerLevel(std::int32_t level, std::int32_t baseLimit) {
    return baseLimit + level / 2;
}

// --- veteran chances ---

bool CommonGame::getRateElementVeteran() {
    // Below level 2 the threshold is 0 and no roll can meet it; level 20 gives 10 percent, and
    // from level 200 each roll succeeds.
    return Common::getRandomNumber(1, 100) <= mLevel / 2;
}

bool CommonGame::getRateElementVeteranFromAttack(std::int32_t percent) {
    return Common::getRandomNumber(1, 100) <= percent;
}

bool CommonGame::getRateElementVeteranFromBoss() {
    return getRateElementVeteranFromAttack(5);
}

bool CommonGame::getRateElementVeteranFromVeteran() {
    return getRateElementVeteranFromAttack(3);
}

// --- saving and progress ---

void CommonGame::saveGame() {
    if (!gManager) return;
    // Tested after the manager, so a call without one does not trigger the missing scene handler
    // log.
    if (!Common::isPlayingScene()) return;
    if (links().saveGame) links().saveGame(*gManager);
}

void CommonGame::loadGame() {
    if (!gManager) return;
    // Unlike saveGame, this does not ask which scene is current; an empty link is skipped, since
    // calling it would throw.
    if (links().loadGame) links().loadGame(*gManager);
}

void CommonGame::setBestLevel() {
    CommonStorage* storage = CommonStorage::sharedStorage();
    storage->setBestLevel(std::max(storage->getBestLevel(), mLevel));
}

void CommonGame::saveGoldScore() {
    // The pause popup banks the score when restart is pressed, before the player confirms; a
    // "no" plays on and the game-over popup banks again. Only the unbanked part counts.
    const std::int64_t earned = std::max<std::int64_t>(0, std::int64_t{lCurScore} - lBankedScore);
    // Updated even when nothing was earned, so a score that fell below the banked part becomes the
    // new base. Banking at 500 and again at 800 adds 500, then 300.
    lBankedScore = lCurScore;
    if (earned == 0) return;
    CommonStorage* storage = CommonStorage::sharedStorage();
    // Summed wide and held at the int range, so years of play never wrap the gold negative.
    const std::int64_t gold = static_cast<std::int64_t>(storage->getGold()) + earned;
    const std::int64_t kMax = std::numeric_limits<std::int32_t>::max();
    storage->setGold(static_cast<std::int32_t>(std::min(gold, kMax)));
}
