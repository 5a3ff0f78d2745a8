// The game's frame loop: creation, the weapon, the strip and bars, spawning, housekeeping and
// bottom reach, level completion, the information step, the shake and tint, pausing.
#include "gameplay/GameManager.h"

#include <algorithm>
#include <utility>

#include "engine/ActionInstant.h"
#include "engine/ActionInterval.h"
#include "engine/ActionManager.h"
#include "engine/Director.h"
#include "engine/Log.h"
#include "fx/CommonEffect.h"
#include "game/Common.h"
#include "game/CommonGame.h"
#include "game/CommonStorage.h"
#include "game/ScreenMargins.h"
#include "gameplay/GameSaveCodec.h"

namespace {

constexpr const char* kBottomFrame = "compressed/mix/playing_bg_bottom.png";
// The share of the strip's height under the line along its top edge.
constexpr float kBottomBody = 0.8f;
constexpr const char* kLifeInner = "playing/others/playing_bar_max_life_inner.png";
constexpr const char* kLifeOuter = "playing/others/playing_bar_max_life_outer.png";
constexpr const char* kLevelInner = "playing/others/playing_bar_level_target_inner.png";
constexpr const char* kLevelOuter = "playing/others/playing_bar_level_target_outer.png";
constexpr const char* kBarFont = "font_white.fnt";
constexpr float kBarLabelScale = 0.45f;
constexpr float kTintSeconds = 0.125f;
constexpr float kShakeStrength = 5.0f;

// A static inside the function is built on first use, so the opener can be installed or asked for
// at any point of start-up. An unset opener tests false.
GameManager::LevelUpPopup& levelUpPopup() {
    static GameManager::LevelUpPopup opener;
    return opener;
}

// A sprite of the frame, or an empty one when the packs do not hold it (the cache has logged
// the name): the strip and bars keep their place and size rules without the picture.
bw::Sprite* frameSprite(const char* frameName) {
    if (bw::Sprite* sprite = bw::Sprite::createWithSpriteFrameName(frameName)) return sprite;
    return bw::Sprite::create();
}

// Drops the fraction of a millisecond, so countdowns run slightly slower than real time. At 60
// frames a second a frame counts as 16 ms, and a 1000 ms countdown falls below zero on the 63rd
// frame, after about 1.05 s.
std::int32_t millis(float dt) {
    return static_cast<std::int32_t>(dt * 1000.0f);
}

std::string levelText() {
    return "L: " + std::to_string(CommonGame::mLevel);
}

}  // namespace

void GameManager::setLevelUpPopup(LevelUpPopup opener) {
    levelUpPopup() = std::move(opener);
}

GameManager* GameManager::create(bw::Node* parent) {
    auto* manager = new GameManager(parent);
    manager->autorelease();
    return manager;
}

GameManager::GameManager(bw::Node* parent) : nodeParent(parent) {
    // The weapon must come first: restoreLifePoint asks getMaxLife, which reads curWeapon without
    // a null check.
    configWeapon(CommonGame::mWeaponType);
    restoreLifePoint();
    _initBottom();
    // The bar's text and percentage are starting values; updateOtherInfo replaces them from the
    // CommonGame counters.
    maxLifeProgress = _initBar(
        kLifeInner, kLifeOuter,
        bw::Vec2(Common::getScreenSize().width * 0.5f, Common::getScreenSize().height * 0.12f),
        kBarLifeZOrder, 100.0f, Common::getScoreWithFormat(0), lblLife);
    levelTargetProgress = _initBar(
        kLevelInner, kLevelOuter,
        bw::Vec2(Common::getScreenSize().width * 0.5f, Common::getScreenSize().height * 0.965f),
        kBarLevelZOrder, 0.0f, "L: 1", lblLevel);
    placeTopBar(screenMargins().top);
}

void GameManager::placeTopBar(float up) {
    if (!levelTargetProgress) return;
    const bw::Size screen = Common::getScreenSize();
    // The height is worked out from the screen each time, not from the bar's present place, so
    // repeated calls do not add up: calling with 20 twice leaves the bar 20 points up.
    levelTargetProgress->setPosition(bw::Vec2(screen.width * 0.5f, screen.height * 0.965f + up));
}

GameManager::~GameManager() {
    // Elements and effects that outlive this manager reach it through gManager; they must find
    // nothing rather than a freed manager.
    if (CommonGame::gManager == this) CommonGame::gManager = nullptr;
    arrWeapons.clear();
    arrElements.clear();
    curWeapon.reset();
    // The parent holds these nodes too, so releasing the members would not take them off the
    // layer. The labels and bar frames are children of the bars and leave with them.
    for (bw::Node* node :
         {static_cast<bw::Node*>(spriteBottom.get()), static_cast<bw::Node*>(maxLifeProgress.get()),
          static_cast<bw::Node*>(levelTargetProgress.get())}) {
        if (node) node->removeFromParentAndCleanup(true);
    }
}

void GameManager::setArrElements(const std::vector<bw::RefPtr<GameElement>>& elements) {
    if (&elements == &arrElements) return;
    arrElements = elements;
}

void GameManager::setArrWeapons(const std::vector<bw::RefPtr<GameWeapon>>& weapons) {
    if (&weapons == &arrWeapons) return;
    arrWeapons = weapons;
}

// --- the weapon and life ---

void GameManager::configWeapon(std::int32_t type) {
    curWeaponType = type;
    GameWeapon* weapon = GameWeapon::create(nodeParent, type);
    // This weapon serves for its stats and skills, so its sprite stays hidden.
    weapon->getSpriteWeapon()->setVisible(false);
    curWeapon = weapon;  // releases the one it replaces, which takes its sprite away
    totalTarget = weapon->getStatTotalTarget();
    // The checks run from the weaker skill to the stronger: a weapon with both ends at 3, one with
    // neither stays at 1.
    totalShot = 1;
    if (weapon->hasSpecialSkill(GameWeapon::kSkillDoubleShot)) totalShot = 2;
    if (weapon->hasSpecialSkill(GameWeapon::kSkillTripleShot)) totalShot = 3;
    // Changing the weapon also restarts the regeneration countdown, so the next gain is a full
    // interval away.
    lifeRegenTime = 1000;
    lifeRegenTimeDefault = 1000;
}

std::int32_t GameManager::getMaxLife() const {
    // Reads the stat anew on each call, so bonus points spent during play count at once. Needs a
    // configured weapon.
    return CommonGame::getWeaponStat(curWeapon->getStatMaxLife(), CommonGame::kStatMaxLife);
}

std::int32_t GameManager::getAttackRoll() const {
    return CommonGame::getWeaponStat(curWeapon->getAttackDamage(), CommonGame::kStatAttack);
}

void GameManager::restoreLifePoint() {
    CommonGame::mLifePoint = getMaxLife();
}

// --- the strip and the bars ---

void GameManager::_initBottom() {
    // The strip is never null, even without its picture, which is why _housekeeping and
    // tintTrigger use it unchecked.
    spriteBottom = frameSprite(kBottomFrame);
    spriteBottom->setAnchorPoint(bw::Vec2(0.5f, 0.0f));
    spriteBottom->setPosition(Common::getScreenSize().width * 0.5f, 0.0f);
    // Beside the field the strip goes on to the screen's sides; below it (a taller screen) its
    // body, under the top edge's line, goes on to the bottom.
    MarginFill::attach(spriteBottom.get(), 0.0f, kBottomBody);
    if (nodeParent) nodeParent->addChild(spriteBottom.get(), 0);
}

// Returns an autoreleased bar that the caller must store in a RefPtr; without a parent nothing
// else would hold it. The label comes back through the last argument and may be null when the font
// is not there.
bw::ProgressTimer* GameManager::_initBar(const char* inner, const char* outer, bw::Vec2 position,
                                         int zOrder, float percentage, const std::string& text,
                                         bw::RefPtr<bw::Label>& label) {
    bw::ProgressTimer* bar = bw::ProgressTimer::create(frameSprite(inner));
    bar->setType(bw::ProgressTimer::Type::Bar);
    // Midpoint x = 0 with a change rate of 1 across and 0 up makes the bar grow from its left edge
    // to the right at full height.
    bar->setMidpoint(bw::Vec2(0, 0));
    bar->setBarChangeRate(bw::Vec2(1, 0));
    bar->setPercentage(percentage);
    const bw::Size size = bar->getContentSize();

    // The frame sticks out 6 points on the right.
    bw::Sprite* frame = frameSprite(outer);
    frame->setAnchorPoint(bw::Vec2(1.0f, 0.5f));
    frame->setPosition(size.width + 6.0f, size.height * 0.5f);
    // The negative z-order draws the frame behind the bar's fill, while the label at 3 goes in
    // front.
    bar->addChild(frame, -1);

    bar->setPosition(position);
    if (nodeParent) nodeParent->addChild(bar, zOrder);

    label = Common::createBMFont(text.c_str(), kBarFont);
    if (label) {
        label->setScale(kBarLabelScale);
        label->setPosition(size.width * 0.5f, size.height * 0.5f + 3.0f);
        bar->addChild(label.get(), 3);
    }
    return bar;
}

// --- spawning ---

void GameManager::updateSpawn(float dt, GameSpawnClock& clock) {
    clock.addElementTime -= millis(dt);
    if (clock.addElementTime >= 0) return;
    // The countdown restarts before the limit is checked, so a full field is looked at again after
    // a whole interval, not on the next frame. Time overshot below zero is not carried over.
    clock.addElementTime = clock.addElementTimeDefault;
    // The comparison is strict: with a limit of 40, a field of 40 still takes one more and a field
    // of 41 waits.
    if (static_cast<std::int32_t>(arrElements.size()) > clock.totalElementLimit) return;
    // mCurDestroyLevel counts the elements still to spawn, so it equals the full quota just until
    // the first spawn of the level. On levels 5, 10 and so on that first element is the boss.
    const bool boss =
        CommonGame::mLevel % 5 == 0 &&
        CommonGame::mCurDestroyLevel == CommonGame::getDestroyPerLevel(CommonGame::mLevel);
    addElement(boss);
}

void GameManager::addElement(bool boss) {
    // With the quota used up nothing more appears, and the field can empty for
    // checkLevelCompletion.
    if (CommonGame::mCurDestroyLevel <= 0) return;
    GameElement* element = GameElement::create(nodeParent);
    arrElements.emplace_back(element);
    element->startMoving();
    if (boss) {
        element->transformToBoss();
    } else if (CommonGame::getRateElementVeteran()) {
        element->transformToElementVeteran();
    }
    // checkLevelCompletion compares with exactly zero, so the count must not go below it.
    CommonGame::mCurDestroyLevel = std::max(0, CommonGame::mCurDestroyLevel - 1);
}

// --- element status ---

void GameManager::updateElementStatus(float dt) {
    // Finished elements leave the list first, so the poison and boss steps do not go through them.
    _housekeeping();
    _checkPoisonAttackReady(dt);
    _checkBossAttackReady(dt);
}

void GameManager::_housekeeping() {
    if (arrElements.empty()) return;
    // An element must be both hidden and ready before the list lets go of it; one that is hidden
    // but not yet ready stays and still holds back the end of the level.
    std::erase_if(arrElements, [](const bw::RefPtr<GameElement>& e) {
        return !e->getSpriteElement()->isVisible() && e->getIsReadyForCleanup();
    });

    const bw::Rect bottom = spriteBottom->getBoundingBox();
    // By index and with a hold on each: reachBottom calls back into tintTrigger and the shake.
    for (std::size_t i = 0; i < arrElements.size(); ++i) {
        bw::RefPtr<GameElement> element = arrElements[i];
        element->changeShapeColor();
        // An element on its way out still changes colour, but it is neither set moving again nor
        // able to reach the bottom.
        if (element->getIsOnRemove()) continue;
        if (element->isOnStopping()) element->startMoving();
        if (element->getSpriteElement()->getBoundingBox().intersectsRect(bottom)) {
            element->reachBottom();
        }
    }
}

bool GameManager::checkLevelCompletion(GameSpawnClock& clock) {
    // A spent quota is not enough: a weapon still in the air or an element still fading keeps the
    // level open.
    if (CommonGame::mCurDestroyLevel != 0 || !arrElements.empty() || !arrWeapons.empty())
        return false;

    // The level goes up before anything else because the best level, the saved level, the quota
    // and the limit below are all taken from the new number.
    CommonGame::mLevel += 1;
    CommonGame::setBestLevel();
    CommonStorage::sharedStorage()->setSaveLastSelectedLevel(CommonGame::mLevel);
    restoreLifePoint();
    CommonGame::mCurDestroyLevel = CommonGame::getDestroyPerLevel(CommonGame::mLevel);
    // Worked out from the default limit, not the current one, so raises from earlier levels do not
    // pile up.
    clock.totalElementLimit = CommonGame::getTotalElementLimitPerLevel(
        CommonGame::mLevel, clock.totalElementLimitDefault);
    CommonGame::mBonusPoint += 1;
    // The popup pauses the layer before this frame's information step: the top bar behind it
    // shows the new level, its empty quota and the refilled life now.
    updateOtherInfo(0);

    if (levelUpPopup()) {
        levelUpPopup()(nodeParent);
    } else {
        // Static, so the message is logged once per run of the program, not once per manager.
        static bool logged = false;
        if (!logged) bw::logMessage(">>> No level-up popup installed: the level-up shows nothing");
        logged = true;
    }
    return true;
}

// --- information ---

void GameManager::updateOtherInfo(float dt) {
    if (lblLife) lblLife->setString(Common::getScoreWithFormat(CommonGame::mLifePoint));
    if (lblLevel) lblLevel->setString(levelText());

    const std::int32_t maxLife = getMaxLife();
    lifeRegenTime -= millis(dt);
    if (lifeRegenTime < 0) {
        lifeRegenTime = lifeRegenTimeDefault;
        // One hundredth of the maximum, rounded down but at least 1: a maximum of 250 gains 2 a
        // turn, and a maximum of 80 gains 1 where the division alone would give 0. The cap below
        // keeps life from passing the maximum.
        const std::int32_t gain = std::max(1, maxLife / 100);
        CommonGame::mLifePoint = std::min(maxLife, CommonGame::mLifePoint + gain);
    }

    maxLifeProgress->setPercentage(static_cast<float>(CommonGame::mLifePoint) * 100.0f /
                                   static_cast<float>(maxLife));
    const float perLevel = static_cast<float>(CommonGame::getDestroyPerLevel(CommonGame::mLevel));
    // Shows the share of the quota already spawned, not destroyed. With a quota of 20 and 5 still
    // to come it stands at 75, and it is full as soon as the last element appears.
    levelTargetProgress->setPercentage(100.0f - static_cast<float>(CommonGame::mCurDestroyLevel) *
                                                    100.0f / perLevel);
}

// --- bottom reach ---

void GameManager::tintTrigger() {
    // A second hit during the tint starts it afresh instead of running two tints against each
    // other. TintTo goes to fixed colours, so the strip ends white whatever colour it was stopped
    // at.
    spriteBottom->stopAllActions();
    spriteBottom->runAction(
        bw::Sequence::create({bw::TintTo::create(kTintSeconds, 255, 0, 0),
                              bw::TintTo::create(kTintSeconds, 255, 255, 255)}));
}

void GameManager::animationEarthQuake(float duration) {
    if (!nodeParent) return;
    bw::Sequence* shake =
        bw::Sequence::create({CommonEffectShake::create(duration, kShakeStrength)});
    // The tag sits on the sequence because that is the action the node runs and stopActionByTag
    // looks for.
    shake->setTag(earthQuakeActionTag);
    // Must come before the new shake starts: both carry the same tag, so stopping afterwards could
    // end the wrong one.
    nodeParent->stopActionByTag(earthQuakeActionTag);
    nodeParent->runAction(shake);
    // Whatever offset the layer has when the time is up, this puts it at the origin, which
    // therefore has to be its resting place.
    nodeParent->runAction(
        bw::Sequence::create({bw::DelayTime::create(duration), bw::Place::create(bw::Vec2(0, 0))}));
}

// --- pausing ---

void GameManager::_setGameActionsPaused(bool paused) {
    bw::ActionManager& actions = bw::Director::getInstance()->getActionManager();
    // Actions are paused per node, and pausing a sprite does not pause its children. Hence the
    // separate pass over each element's children, which goes one level deep.
    const auto apply = [&](const bw::Node* node) {
        if (!node) return;
        if (paused) {
            actions.pauseTarget(node);
        } else {
            actions.resumeTarget(node);
        }
    };
    for (const auto& weapon : arrWeapons) apply(weapon->getSpriteWeapon());
    for (const auto& element : arrElements) {
        bw::Sprite* sprite = element->getSpriteElement();
        apply(sprite);
        for (const bw::Node* child : sprite->getChildren()) apply(child);
    }
}

void GameManager::pauseGame() {
    _setGameActionsPaused(true);
}

void GameManager::resumeGame() {
    _setGameActionsPaused(false);
}

// --- saving ---

void GameManager::save() {
    // The codec gets plain pointers; arrElements keeps the elements alive during the call.
    std::vector<GameElement*> elements;
    elements.reserve(arrElements.size());
    for (const auto& element : arrElements) elements.push_back(element.get());
    GameSaveCodec::saveField(elements);
}

void GameManager::autosave() {
    std::vector<GameElement*> elements;
    elements.reserve(arrElements.size());
    for (const auto& element : arrElements) elements.push_back(element.get());
    GameSaveCodec::saveField(elements, true);
}

bool GameManager::load() {
    // The old elements are let go before the codec builds new ones in the same layer. A refused
    // save therefore leaves the list empty, not as it was.
    arrElements.clear();
    auto restored = GameSaveCodec::loadField(nodeParent);
    if (!restored) return false;
    arrElements = std::move(*restored);
    return true;
}
