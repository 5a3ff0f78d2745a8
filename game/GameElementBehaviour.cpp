// How an element acts: the stages of its fall and the four moves (first descent, final
// descent, a child's pop-and-jump out of its parent, the wandering of bosses and veterans),
// hits with their floating numbers and tints, the shape icon's status colour, poison ticks and
// attack clocks, the boss, veteran and attacking-child transformations, reaching the bottom,
// and the fall-and-vanish death that pays the score.
//
// Every move of the container runs as one action tagged tagMove, so stopMoving can cut it; the
// death's own fall is not tagged, so nothing that stops moves can keep a dying element from
// finishing (and from being cleaned up). Sounds, particles, the smoke puff and the manager's
// tint and shake go through the installed Links; an empty link skips just that piece.
#include <algorithm>
#include <limits>
#include <string>

#include "engine/ActionEase.h"
#include "engine/ActionInstant.h"
#include "engine/ActionInterval.h"
#include "engine/FloatingTexts.h"
#include "game/Common.h"
#include "game/CommonGame.h"
#include "game/GameElement.h"
#include "game/MoveToThenCall.h"
#include "game/PendingCalls.h"
#include "game/RemoveAfter.h"
#include "game/TintPulse.h"

namespace {

// The one installed set is a function-local static, built on first use, so it can be called before
// setLinks has run; callers test each link before calling it.
GameElement::Links& links() {
    static GameElement::Links installed;
    return installed;
}

constexpr bw::Color3B kWhite(255, 255, 255);
constexpr bw::Color3B kRed(255, 0, 0);
constexpr bw::Color3B kYellow(255, 255, 0);
constexpr bw::Color3B kBossShape(255, 0, 255);
constexpr bw::Color3B kChildShape(128, 0, 0);
constexpr bw::Color3B kPoisonShape(124, 252, 0);

constexpr float kPoisonSlowdown = 1.5f;
constexpr float kBossSlowdown = 1.25f;
// Counted from the latest hit, because _showLifeBar restarts the wait on each one.
constexpr float kLifeBarSeconds = 3.0f;
constexpr float kEarthQuakeSeconds = 0.175f;
constexpr float kBottomFadeSeconds = 0.5f;
// Instant death multiplies a hit by 1000; numbers that large are not shown.
constexpr std::int32_t kLargestShownDamage = 29999;

constexpr const char* kSoundReachBottom = "element_attack.mp3";
constexpr const char* kSoundFall = "element_fall.mp3";
constexpr const char* kFontDamage = "font_default.fnt";
constexpr const char* kFontCritical = "font_yellow.fnt";
constexpr const char* kFontScore = "font_white.fnt";
constexpr const char* kVaporizePlist = "particle_vaporize_color.plist";
constexpr const char* kVaporizeTexture = "particles/vaporize_color.png";

void queueSound(const char* fileName) {
    if (links().addToSoundPool) links().addToSoundPool(fileName);
}

// A whole number drawn in [(int)from, (int)to].
int randomBetween(float from, float to) {
    // The casts drop the fraction, so a range of 187.5 to 562.5 draws from 187 to 562.
    return Common::getRandomNumber(static_cast<int>(from), static_cast<int>(to));
}

// The parent's floating numbers: one node at the floating-label z-order, made on first use.
bw::FloatingTexts* floatingNumbers(bw::Node* parent) {
    if (!parent) return nullptr;
    if (bw::FloatingTexts* found = bw::FloatingTexts::findChildOf(parent)) return found;
    bw::FloatingTexts* node = bw::FloatingTexts::create();
    parent->addChild(node, GameElement::kFloatingLabelZOrder);
    return node;
}

// A damage number that rises 50 points in 0.5 s, fades for 0.25 s and goes; larger hits get
// larger numbers.
void floatDamage(bw::Node* parent, std::int32_t damage, const char* font, bw::Vec2 position) {
    // A hit of 29 made instant death is 29000 and still shows; one of 30 becomes 30000 and is left
    // out, before the floating node is even looked up.
    if (damage > kLargestShownDamage) return;
    bw::FloatingTexts* numbers = floatingNumbers(parent);
    if (!numbers) return;
    numbers->add(font, std::to_string(damage), position, GameElement::_getScaleByDamage(damage),
                 {.rise = bw::Vec2(0, 50),
                  .riseSeconds = 0.5f,
                  .fadeDelay = 0.5f,
                  .fadeSeconds = 0.25f,
                  .lifeSeconds = 0.75f});
}

// Whether segments p1-p2 and q1-q2 meet (touching counts).
float cross(bw::Vec2 o, bw::Vec2 a, bw::Vec2 b) {
    // Twice the signed area of the triangle o-a-b: positive when b lies left of the direction o to
    // a, negative when right, zero when the three are in line. For o (0,0), a (1,0), b (0,1) it is
    // 1 * 1 - 0 * 0 = 1.
    return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}
bool onSegment(bw::Vec2 p, bw::Vec2 a, bw::Vec2 b) {
    // This is only a bounding-box test, so it means "on the segment" just for a point already
    // known to be in line with a and b. segmentsMeet checks for a zero cross product before
    // relying on it.
    return std::min(a.x, b.x) <= p.x && p.x <= std::max(a.x, b.x) && std::min(a.y, b.y) <= p.y &&
           p.y <= std::max(a.y, b.y);
}
bool segmentsMeet(bw::Vec2 p1, bw::Vec2 p2, bw::Vec2 q1, bw::Vec2 q2) {
    const float d1 = cross(q1, q2, p1);
    const float d2 = cross(q1, q2, p2);
    const float d3 = cross(p1, p2, q1);
    const float d4 = cross(p1, p2, q2);
    // A true crossing: the ends of each segment lie strictly on opposite sides of the other. Both
    // halves are needed, since one segment may straddle the other's line well beyond its ends.
    if (((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) && ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0)))
        return true;
    // What is left is touching or overlapping, where at least one end lies in line with the other
    // segment and within its extent.
    return (d1 == 0 && onSegment(p1, q1, q2)) || (d2 == 0 && onSegment(p2, q1, q2)) ||
           (d3 == 0 && onSegment(q1, p1, p2)) || (d4 == 0 && onSegment(q2, p1, p2));
}

}  // namespace

void GameElement::setLinks(Links installed) {
    // The whole set is replaced, so a link left empty in the new set is empty from now on, even if
    // the old set had it.
    links() = std::move(installed);
}

// --- movement ---

void GameElement::startMoving() {
    // The order of the tests matters. An attackable element wanders whatever its stage says, and
    // an attacking child must be caught before the switch, because its stage is kStageLastStep and
    // would send it down the plain descent without the pop.
    if (isAttackable()) {
        moveAround();
        return;
    }
    if (isElementAttack) {
        moveToLastStepFromBossChild();
        return;
    }
    // A waiting stage and its moving stage start the same move, so an element cut off half way
    // sets out again from where it stands towards a newly drawn target. An element that is not
    // attackable and stands at kStageAroundDone gets no move.
    switch (movingStatus) {
        case kStageWaitStep1:
        case kStageStep1:
            moveToStep1();
            break;
        case kStageWaitLastStep:
        case kStageLastStep:
            moveToLastStep();
            break;
        case kStageAroundUpper:
        case kStageAroundLower:
            moveAround();
            break;
        default:
            break;
    }
}

void GameElement::stopMoving() {
    // Cutting the move means its closing callback will not set the next stage, so the stage is put
    // back here. An element stopped in kStageStep1 returns to kStageWaitStep1 and repeats the
    // first descent rather than skipping it.
    spriteElement->stopActionByTag(tagMove);
    movingStatus = stoppedStage(movingStatus);
}

std::int32_t GameElement::stoppedStage(std::int32_t stage) {
    switch (stage) {
        case kStageStep1:
            return kStageWaitStep1;
        case kStageLastStep:
            return kStageWaitLastStep;
        case kStageAroundUpper:
        case kStageAroundLower:
            return kStageAroundDone;
        // Waiting and finished stages come back unchanged, so stopping an element twice has the
        // same result as stopping it once.
        default:
            return stage;
    }
}

bool GameElement::isOnStopping() const {
    // These are the stages stoppedStage turns a running move into, and also those the first
    // descent and the wandering set on arrival, so true means that no move is under way.
    return movingStatus == kStageWaitStep1 || movingStatus == kStageWaitLastStep ||
           movingStatus == kStageAroundDone;
}

float GameElement::_getMoveDuration(bw::Vec2 from, bw::Vec2 to, float speed) const {
    // Speed is in points per second and must not be 0. A path of 300 at speed 50 takes 6 s, 9 s
    // when poisoned, and 11.25 s for a poisoned boss, since the two factors multiply. The result
    // is fixed when a move starts, so poison caught on the way slows only the next move.
    float duration = from.distance(to) / speed;
    if (onBadStatusPoison) duration *= kPoisonSlowdown;
    if (isBoss) duration *= kBossSlowdown;
    return duration;
}

void GameElement::moveToStep1() {
    movingStatus = kStageStep1;
    const bw::Size screen = Common::getScreenSize();
    const int x = randomBetween(screen.width * 0.1f, screen.width * 0.9f);
    const int y = randomBetween(screen.height * 0.5f, screen.height * 0.7f);
    const bw::Vec2 target(static_cast<float>(x), static_cast<float>(y));
    // Duration follows the distance actually left, so a restarted descent keeps its speed instead
    // of crawling over a shorter path.
    const float duration =
        _getMoveDuration(spriteElement->getPosition(), target, elementSpeedMoveStep1);
    // The callback holds a bare this, as do the other callbacks here, so the element must outlive
    // the actions on its container.
    MoveToThenCall* move = MoveToThenCall::create(
        duration, target, [this] { _updateMovingStatus(kStageWaitLastStep); });
    move->setTag(tagMove);
    spriteElement->runAction(move);
}

void GameElement::moveToLastStep() {
    movingStatus = kStageLastStep;
    const bw::Size screen = Common::getScreenSize();
    // The target lies in the middle half of the bottom edge: on a screen 800 wide, x falls between
    // 200 and 600.
    const int x = randomBetween(screen.width * 0.25f, screen.width * 0.75f);
    const bw::Vec2 target(static_cast<float>(x), 0);
    const float duration =
        _getMoveDuration(spriteElement->getPosition(), target, elementSpeedMoveStep2);
    // Arrival goes straight to reachBottom and sets no further stage, because the element's life
    // ends there.
    MoveToThenCall* move = MoveToThenCall::create(duration, target, [this] { reachBottom(); });
    move->setTag(tagMove);
    spriteElement->runAction(move);
}

void GameElement::moveToLastStepFromBossChild() {
    movingStatus = kStageLastStep;
    const bw::Size screen = Common::getScreenSize();
    const int targetX = randomBetween(screen.width * 0.1f, screen.width * 0.9f);
    const bw::Vec2 target(static_cast<float>(targetX), 0);
    const bw::Vec2 here = spriteElement->getPosition();
    const int popX = randomBetween(here.x - 250.0f, here.x + 250.0f);
    const bw::Vec2 pop(static_cast<float>(popX), here.y + 50.0f);
    // The time is measured along the straight line from here to the target and then split, a tenth
    // for the pop and nine tenths for the jump. A wide pop therefore makes the child move faster
    // rather than arrive later: a 10 s fall is 1 s of pop and 9 s of jump.
    const float duration = _getMoveDuration(here, target, elementSpeedMoveStep2);
    // The height is drawn from both signs, so the arc can bend either way and differs from child
    // to child.
    const int height = Common::getRandomNumber(-150, 150);
    bw::Sequence* move =
        bw::Sequence::create({bw::MoveTo::create(duration * 0.1f, pop),
                              bw::EaseBackIn::create(bw::JumpTo::create(
                                  duration * 0.9f, target, static_cast<float>(height), 1)),
                              bw::CallFunc::create([this] { reachBottom(); })});
    move->setTag(tagMove);
    spriteElement->runAction(move);
}

void GameElement::moveAround() {
    // The upper band is drawn first, and an even chance then replaces both stage and target with
    // the lower band. On a screen 1000 high, y is 750 to 800 or 550 to 600. Stage and target must
    // change together, or the stage would name the wrong band.
    movingStatus = kStageAroundUpper;
    const bw::Size screen = Common::getScreenSize();
    int x = randomBetween(screen.width * 0.25f, screen.width * 0.75f);
    int y = randomBetween(screen.height * 0.75f, screen.height * 0.8f);
    if (Common::getRandomNumber(0, 1) == 1) {
        movingStatus = kStageAroundLower;
        x = randomBetween(screen.width * 0.25f, screen.width * 0.75f);
        y = randomBetween(screen.height * 0.55f, screen.height * 0.6f);
    }
    const bw::Vec2 target(static_cast<float>(x), static_cast<float>(y));
    const float duration =
        _getMoveDuration(spriteElement->getPosition(), target, elementSpeedMoveAround);
    // On arrival the stage becomes kStageAroundDone, and the wandering goes on only when
    // startMoving is called again and draws a new target.
    MoveToThenCall* move = MoveToThenCall::create(
        duration, target, [this] { _updateMovingStatus(kStageAroundDone); });
    move->setTag(tagMove);
    spriteElement->runAction(move);
}

void GameElement::reachBottom() {
    queueSound(kSoundReachBottom);
    if (CommonGame::gManager && links().tintTrigger) links().tintTrigger(*CommonGame::gManager);
    spriteElement->stopActionByTag(tagMove);
    if (lblElementLife) lblElementLife->setVisible(false);
    if (CommonGame::gManager && links().animationEarthQuake)
        links().animationEarthQuake(*CommonGame::gManager, kEarthQuakeSeconds);
    // From here attackElement turns hits away, so an element already at the bottom cannot also die
    // and pay score, and changeShapeColor leaves the red tint below alone.
    isOnRemove = true;

    // The life loss waits for the end of the fade: _onReachBottomFaded runs last in the sequence,
    // so anything that stops this action also stops the loss and the cleanup flag.
    spriteElement->runAction(
        bw::Sequence::create({bw::FadeOut::create(kBottomFadeSeconds),
                              bw::CallFunc::create([this] { _onReachBottomFaded(); })}));
    spriteElementShape->runAction(
        bw::Spawn::create({bw::TintTo::create(kBottomFadeSeconds, kRed.r, kRed.g, kRed.b),
                           bw::FadeOut::create(kBottomFadeSeconds)}));
}

void GameElement::_onReachBottomFaded() {
    // The player loses the element's whole maximum life, not what is left of it.
    _showDamageReceived(static_cast<std::int32_t>(elementLifeMax), spriteElement->getPosition());
    // The subtraction is done in float and cut back to a whole number. Nothing holds it at 0: a
    // player with 20 left who lets through an element of 50 ends at -30.
    CommonGame::mLifePoint =
        static_cast<std::int32_t>(static_cast<float>(CommonGame::mLifePoint) - elementLifeMax);
    spriteElement->setVisible(false);
    // Set last, after the life has been charged, because the flag marks the element as finished
    // with.
    isReadyForCleanup = true;
}

// --- hits and display ---

void GameElement::attackElement(std::int32_t damage, bool yellow, bool changeShape) {
    // A dying or fading element ignores further hits; otherwise each extra one would start the
    // death again and pay its score again.
    if (isOnRemove) return;
    _showDamage(damage, yellow);
    _showLifeBar();
    // Only the life that is left is taken, so life stops at 0. With 30 left and a hit of 50 it
    // loses 30, while the floating number still shows 50.
    elementLife -= std::min(elementLife, damage);
    // The label and the bar read elementLife, so both are refreshed after the subtraction.
    _updateElementLifeStatus();
    _updateElementLifeStatusProgress();
    _onAttackTint(kRed);
    if (elementLife <= 0) {
        _onRemoveElement();
    } else if (changeShape) {
        // The new shape waits for tintDuration, so the hit colour is seen on the old shape first.
        // A killing hit queues no change.
        _queueShapeChange(tintDuration);
    }
}

void GameElement::_showDamage(std::int32_t damage, bool yellow) {
    // The number starts half a container height above the element's position; _showDamageReceived
    // uses the position it is given without that lift.
    const bw::Vec2 above =
        spriteElement->getPosition() + bw::Vec2(0, spriteElement->getContentSize().height * 0.5f);
    floatDamage(parentNode, damage, yellow ? kFontCritical : kFontDamage, above);
}

void GameElement::_showDamageReceived(std::int32_t damage, bw::Vec2 position) {
    floatDamage(parentNode, damage, kFontDamage, position);
}

float GameElement::_getScaleByDamage(std::int32_t damage) {
    // Damage 0 to 10 gives 0.45, 11 to 20 gives 0.5, and so on to 0.95 for 101 to 110. For 20, (20
    // - 1) / 10 is band 1; the minus one keeps round tens in the lower band. Values outside the
    // range are drawn at full size.
    if (damage < 0 || damage > 110) return 1.0f;
    // 0 ... 10 is the first band, then one band per further ten.
    const int band = damage <= 10 ? 0 : (damage - 1) / 10;
    return 0.45f + 0.05f * static_cast<float>(band);
}

void GameElement::_showIncScore(std::int32_t points, bw::Vec2 position) {
    bw::FloatingTexts* numbers = floatingNumbers(parentNode);
    if (!numbers) return;
    std::string text = "+";
    text += std::to_string(points);
    // It rises 100 points in 1 s while fading over 2 s, and is gone half way through the fade.
    numbers->add(
        kFontScore, text, position, 0.75f,
        {.rise = bw::Vec2(0, 100), .riseSeconds = 1.0f, .fadeSeconds = 2.0f, .lifeSeconds = 1.0f});
}

void GameElement::_showLifeBar() {
    bw::Node* parts[] = {elementLifePointProgress.get(), lblElementLife.get()};
    for (bw::Node* part : parts) {
        if (!part) continue;
        part->setVisible(true);
        // The earlier wait is dropped before a new one starts. With hits at 0 s and 2 s the bar
        // hides at 5 s; without this line the first wait would hide it at 3 s.
        part->stopActionByTag(tagLifeBar);
        bw::DelayedCall* hide =
            bw::DelayedCall::create(kLifeBarSeconds, [part] { part->setVisible(false); });
        hide->setTag(tagLifeBar);
        part->runAction(hide);
    }
}

void GameElement::_updateElementLifeStatus() {
    if (lblElementLife) lblElementLife->setString(Common::getScoreWithFormat(elementLife));
}

void GameElement::_updateElementLifeStatusProgress() {
    if (!elementLifePointProgress) return;
    // A maximum of 0 (a damaged save) shows an empty bar rather than dividing by it.
    const float percent =
        elementLifeMax > 0 ? static_cast<float>(elementLife) * 100.0f / elementLifeMax : 0.0f;
    elementLifePointProgress->setPercentage(percent);
}

void GameElement::_onAttackTint(bw::Color3B color) {
    // While this is set, changeShapeColor does nothing. The flag is cleared by the pulse's own
    // callback, and a new hit replaces the running pulse rather than adding a second one that
    // would fight over the same colour.
    isOnTint = true;
    spriteElement->stopActionByTag(tagTint);
    TintPulse* tint = TintPulse::create(tintDuration * 0.5f, color, 0.25f, kWhite,
                                        [this] { isOnTint = false; });
    tint->setTag(tagTint);
    spriteElement->runAction(tint);
}

void GameElement::changeShapeColor() {
    if (isOnRemove || isOnTint) return;
    // Later rules win; an ordinary element past its first descent keeps its colour.
    bool set = false;
    bw::Color3B color = kWhite;
    // This relies on the numeric order of the stages: any value placed between these two would
    // also be reset to white.
    if (movingStatus >= kStageWaitStep1 && movingStatus <= kStageWaitLastStep) {
        color = kWhite;
        set = true;
    }
    if (isBoss) {
        color = kBossShape;
        set = true;
    }
    if (isElementVeteran) {
        color = kYellow;
        set = true;
    }
    if (isElementAttack) {
        color = kChildShape;
        set = true;
    }
    // Poison comes last and so beats the rest: a poisoned boss shows the poison colour, and gets
    // its boss colour back on a later call once the poison has ended.
    if (onBadStatusPoison) {
        color = kPoisonShape;
        set = true;
    }
    if (set) spriteElementShape->setColor(color);
}

void GameElement::targetHighLight() {
    const char* frame = isElementAttack ? "playing/container/element_attack/highlight.png"
                                        : "playing/container/element/highlight.png";
    bw::Sprite* highlight = bw::Sprite::createWithSpriteFrameName(frame);
    // A missing frame still gives a sprite, because the shape change below runs on it and would
    // otherwise be lost.
    if (!highlight) highlight = bw::Sprite::create();
    const bw::Size box = spriteElement->getContentSize();
    highlight->setPosition(box.width * 0.5f, box.height * 0.5f);
    spriteElement->addChild(highlight, 9);
    highlight->runAction(RemoveAfter::create(1.0f, true));
    // The shape changes half way through the highlight's 1 s life. This wait must stay the shorter
    // of the two, since it runs on the sprite that is being removed.
    highlight->runAction(bw::DelayedCall::create(0.5f, [this] { _changeShape(); }));
}

void GameElement::_queueShapeChange(float wait) {
    // Hits come faster than the wait, so the changes waiting share one action on the container
    // while any is waiting.
    if (!shapeChanges || shapeChanges->getTarget() != spriteElement.get()) {
        // The test above is true for the first hit and again once the old action is no longer
        // running on this container. The wait is added before the action starts, so that it starts
        // with something pending.
        shapeChanges = PendingCalls::create([this] { _changeShape(); });
        shapeChanges->add(wait);
        spriteElement->runAction(shapeChanges.get());
        return;
    }
    shapeChanges->add(wait);
}

void GameElement::_changeShape() {
    // Only the type and the icon's picture change here; life, colour type and stage stay as they
    // were.
    elementShapeType = _getRandomShapeType();
    Common::setSpriteFrame(spriteElementShape.get(), _getShapeName().c_str());
}

// --- status ---

void GameElement::triggerPoison() {
    onBadStatusPoison = true;
    // Poisoning again refills the count of ticks instead of adding to it. badStatusPoisonTime is
    // left alone, so repeated poisoning does not put off the next tick.
    badStatusPoisonTotalTrigger = badStatusPoisonTotalTriggerDefault;
}

bool GameElement::isPoisonEffect(float dt) {
    if (!onBadStatusPoison) return false;
    // The clock counts down in whole milliseconds and fires only below 0. With a default of 1000
    // and steps of 16 it stands at 8 after 62 steps and fires on the 63rd at -8. The overshoot is
    // dropped when the clock is reloaded.
    badStatusPoisonTime -= static_cast<std::int32_t>(dt * 1000.0f);
    if (badStatusPoisonTime >= 0) return false;
    badStatusPoisonTime = badStatusPoisonTimeDefault;
    badStatusPoisonTotalTrigger -= 1;
    // The last tick refills the count for the next poisoning and still returns true, so the caller
    // sees it like the others. The flag is cleared before the move is cut, so the next duration is
    // worked out without the slowdown.
    if (badStatusPoisonTotalTrigger <= 0) {
        badStatusPoisonTotalTrigger = badStatusPoisonTotalTriggerDefault;
        onBadStatusPoison = false;
        // The next frame starts it again at its normal speed.
        stopMoving();
    }
    return true;
}

bool GameElement::isAttackReady(float dt) {
    // The clock of an element that cannot attack stands still. For the others it works like the
    // poison clock, except that it has no count of its own: attackTotal is not touched here.
    if (!isAttackable()) return false;
    attackTime -= static_cast<std::int32_t>(dt * 1000.0f);
    if (attackTime >= 0) return false;
    attackTime = attackTimeDefault;
    return true;
}

bool GameElement::isIntersect(bw::Vec2 a, bw::Vec2 b) const {
    // The segment is tested against the four sides of the box, in the coordinates getBoundingBox
    // uses. One that lies wholly inside meets no side and gives false.
    const bw::Rect box = spriteElement->getBoundingBox();
    const bw::Vec2 lowerLeft(box.getMinX(), box.getMinY());
    const bw::Vec2 lowerRight(box.getMaxX(), box.getMinY());
    const bw::Vec2 upperLeft(box.getMinX(), box.getMaxY());
    const bw::Vec2 upperRight(box.getMaxX(), box.getMaxY());
    return segmentsMeet(a, b, lowerLeft, upperLeft) || segmentsMeet(a, b, lowerRight, upperRight) ||
           segmentsMeet(a, b, upperLeft, upperRight) || segmentsMeet(a, b, lowerLeft, lowerRight);
}

// --- transformations ---

void GameElement::transformToBoss() {
    spriteElementGlow->setVisible(true);
    isBoss = true;
    const std::int32_t level = CommonGame::mLevel;
    const int factor = Common::getRandomNumber(40, 60);
    // The present maximum is the base, so this must run once per element: 10 with a factor of 50
    // becomes 500 plus the level's bonus, and a second call would multiply that again.
    elementLifeMax = static_cast<float>(static_cast<std::int32_t>(elementLifeMax * factor) +
                                        CommonGame::getBonusLifeForBoss(level));
    elementLife = static_cast<std::int32_t>(elementLifeMax);
    attackTime = CommonGame::getAttackTime(level);
    // The default keeps the full interval, since isAttackReady counts attackTime down and reloads
    // it from here.
    attackTimeDefault = attackTime;
    attackTotal = CommonGame::getAttackTotal(level);
    updateLatestConfigShape();
}

void GameElement::transformToElementVeteran() {
    spriteElementGlow->setVisible(true);
    isElementVeteran = true;
    const std::int32_t level = CommonGame::mLevel;
    const int factor = Common::getRandomNumber(10, 15);
    // Like the boss's life but with a smaller factor and no bonus: 10 becomes 100 to 150.
    elementLifeMax = static_cast<float>(static_cast<std::int32_t>(elementLifeMax * factor));
    elementLife = static_cast<std::int32_t>(elementLifeMax);
    // Half as many children as a boss of the level, half as often again.
    attackTime = static_cast<std::int32_t>(CommonGame::getAttackTime(level) * 1.5);
    attackTimeDefault = attackTime;
    const std::int32_t bossTotal = CommonGame::getAttackTotal(level);
    // Whole division, with a floor of one child: a boss total of 5 gives 2, and a total of 1 stays
    // 1 instead of becoming 0.
    attackTotal = bossTotal > 1 ? bossTotal / 2 : 1;
    updateLatestConfigShape();
}

void GameElement::transformToElementVeteran(bw::Vec2 position, std::int32_t colorType) {
    // Colour and place are set first, because the shared transformation ends by refreshing the
    // shape's configuration.
    elementColorType = colorType;
    spriteElement->setPosition(position);
    transformToElementVeteran();
}

void GameElement::transformToElementAttack(bw::Vec2 position, std::int32_t colorType) {
    // The child keeps the shape and class it was rolled with.
    isElementAttack = true;
    // A child's life comes from the level alone, not from its rolled maximum. The same figure is
    // what the player loses if it lands, and half of it is what its death pays.
    elementLifeMax = static_cast<float>(CommonGame::getBossChildLife(CommonGame::mLevel));
    elementLife = static_cast<std::int32_t>(elementLifeMax);
    elementSpeedMoveStep2 = static_cast<float>(Common::getRandomNumber(40, 50));
    elementColorType = colorType;
    // The child starts in the last stage, so it has no first descent, and startMoving sends it
    // into the pop and jump.
    movingStatus = kStageLastStep;
    spriteElement->setPosition(position);
    updateLatestConfigShape();
}

// --- removal ---

void GameElement::_onRemoveElement() {
    if (lblElementLife) lblElementLife->setVisible(false);
    elementLifePointProgress->setVisible(false);
    isOnRemove = true;
    // The tagged move must be cut before the effect starts the fall, or two actions would set the
    // container's position at once. The flag is already up by then, so no hit can get in during
    // the death.
    stopMoving();
    spriteElementGlow->setVisible(false);
    _onRemoveElementEffect();
}

void GameElement::_onRemoveElementEffect() {
    const bool large = isBoss || isElementVeteran;
    int kind = kPictureContainer;
    if (large) kind = kPictureGlow;
    // Being an attacking child is tested last and so decides the picture even if a large flag is
    // set.
    if (isElementAttack) kind = kPictureAttackContainer;
    const bw::Size box = spriteElement->getContentSize();
    // The glow picture is taller than the container, so the ghost is lowered by half the
    // difference: 300 against 200 gives (150 - 100) = 50 below the container's lower edge.
    const float offset =
        large ? spriteElementGlow->getContentSize().height * 0.5f - box.height * 0.5f : 0.0f;

    // The ghost: a pale copy that lights up over the container and flattens out.
    bw::Sprite* ghost = bw::Sprite::createWithSpriteFrameName(_getElementContainer(kind, 0));
    if (!ghost) ghost = bw::Sprite::create();
    // Anchored at its bottom edge, so that the flattening squashes it down onto its base rather
    // than towards its middle.
    ghost->setAnchorPoint(bw::Vec2(0.5f, 0));
    ghost->setPosition(box.width * 0.5f, -offset);
    ghost->setOpacity(0);
    spriteElement->addChild(ghost, 2);

    const bw::Vec2 here = spriteElement->getPosition();
    const bw::Vec2 destination(here.x, box.height * 0.5f + 150.0f);
    // The unit of time for the whole death: one second per 150 points, but at least 0.75. From y
    // 800 with a container 100 high the destination is 200, the distance 600 and g is 4, which
    // gives a 3 s fall and a 1 s finish.
    const float g = std::max(0.75f, here.distance(destination) / 150.0f);

    // The arrival callback sits after the fall, at 0.75 g, and the score is paid there. The
    // remaining quarter leaves the ghost, a child of this container, time to flatten before the
    // container is hidden.
    spriteElement->runAction(
        bw::Sequence::create({bw::EaseBackIn::create(bw::MoveTo::create(g * 0.75f, destination)),
                              bw::CallFunc::create([this] { _onRemoveElementArrived(); }),
                              bw::DelayTime::create(g * 0.25f), bw::Hide::create()}));
    spriteElement->runAction(bw::FadeOut::create(g * 0.75f));

    ghost->runAction(
        bw::Sequence::create({bw::FadeIn::create(g * 0.5f), bw::DelayTime::create(g * 0.25f),
                              bw::FadeOut::create(g * 0.25f)}));
    // Flattening starts at 0.75 g, as the container lands, and runs alongside the ghost's
    // fade-out; both end at g.
    ghost->runAction(bw::Sequence::create(
        {bw::DelayTime::create(g * 0.75f), bw::ScaleTo::create(g * 0.25f, 1.0f, 0.0f)}));

    spriteElementShape->runAction(bw::ScaleTo::create(g * 0.5f, 0.0f));
    spriteElementShape->runAction(bw::RotateBy::create(g, 360.0f));

    if (parentNode && links().playParticleEffect) {
        bw::ParticleSystem* vapour = links().playParticleEffect(parentNode, here, kVaporizePlist,
                                                                kVaporizeTexture, 0.5f, true);
        // The link may return null, and then the death simply goes on without vapour.
        if (vapour) {
            vapour->setLocalZOrder(kVaporizeZOrder);
            vapour->setEmissionRate(large ? 300.0f : 200.0f);
            vapour->setEndColor(bw::Color4F(_getVaporizeColor(elementColorType), 1.0f));
            vapour->setPositionY(vapour->getPositionY() + box.height * 0.5f);
        }
    }
}

void GameElement::_onRemoveElementArrived() {
    queueSound(kSoundFall);
    isReadyForCleanup = true;
    // Half the maximum life, rounded down: 25 pays 12. It depends on the maximum and not on the
    // hits dealt, so a single huge hit pays the same as many small ones.
    const auto points = static_cast<std::int32_t>(elementLifeMax * 0.5f);
    // Held at the int range: a score that wrapped negative would make the saved game unreadable.
    CommonGame::lCurScore = static_cast<std::int32_t>(std::min<std::int64_t>(
        std::int64_t{CommonGame::lCurScore} + points, std::numeric_limits<std::int32_t>::max()));
    const bw::Vec2 here = spriteElement->getPosition();
    _showIncScore(points, here);
    if (parentNode && links().playSmokePuff) {
        if (bw::Node* smoke = links().playSmokePuff(parentNode, here, 1.0f)) {
            smoke->setLocalZOrder(1);
            smoke->runAction(bw::FadeOut::create(1.0f));
            smoke->runAction(
                bw::RotateBy::create(1.0f, static_cast<float>(Common::getRandomNumber(-30, 30))));
        }
    }
}

bw::Color3B GameElement::_getVaporizeColor(std::int32_t colorType) {
    switch (colorType) {
        case 2:
            return {222, 157, 44};
        case 3:
            return {94, 152, 53};
        case 4:
            return {241, 81, 28};
        case 5:
            return {206, 72, 188};
        case 6:
            return {0, 112, 249};
        // Colour type 1 and any value outside 2 to 6 end up here.
        default:
            return {0, 179, 188};
    }
}
