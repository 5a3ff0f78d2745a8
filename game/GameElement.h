// GameElement: one falling target, a coloured container with one shape symbol. It holds what
// an element is made of and how a new one is rolled by level (colour, strength class, life,
// the three speeds, the shape), the identity the weapons' hit bookkeeping uses, the table that
// matches recognizer names to shape types, and its pictures: the container in the parent node
// with the glow, the shape icon, the life label and the life bar on it (GameElement.cpp).
// GameElementBehaviour.cpp is how it acts: the stages of its fall and the four moves, hits
// with floating numbers, tints, shape colours, poison ticks, the boss, veteran and attacking
// child transformations, reaching the bottom, and the death with its score.
//
// It keeps the container retained and takes it out of the scene when it dies; the other
// pictures are the container's children. It does not decide hits or spawn children (the game
// manager does), and it reaches sounds, effects and the manager's tint and shake only through
// the installed GameElement::Links, since the effects library builds on this layer.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>

#include "engine/Label.h"
#include "engine/Math.h"
#include "engine/Node.h"
#include "engine/ParticleSystem.h"
#include "engine/ProgressTimer.h"
#include "engine/Ref.h"
#include "engine/Sprite.h"
#include "game/GameProperty.h"
#include "game/PendingCalls.h"

class GameManager;

class GameElement : public bw::Ref {
  public:
    // Movement stages.
    enum MovingStatus : std::int32_t {
        kStageWaitStep1 = 1,
        kStageStep1 = 2,
        kStageWaitLastStep = 3,
        kStageLastStep = 4,
        kStageAroundUpper = 5,
        kStageAroundLower = 6,
        kStageAroundDone = 7,
    };
    // Picture kinds of _getElementContainer.
    enum PictureKind : std::int32_t {
        kPictureContainer = 1,
        kPictureGlow = 2,
        kPictureAttackContainer = 3,
    };

    // Autoreleased; rolled for CommonGame::mLevel, above the top of the screen, not moving yet.
    static GameElement* create(bw::Node* parent);
    ~GameElement() override;

    // Clock milliseconds at the last roll, moved on where needed so that no two share one.
    BW_PROPERTY(std::int64_t, elementID, ElementID)

  public:
    // The container, in the parent node; the element's position is its position. Retained.
    virtual bw::Sprite* getSpriteElement() const { return spriteElement.get(); }
    virtual void setSpriteElement(bw::Sprite* sprite) { spriteElement = sprite; }
    // Behind the container, shown for bosses and veterans.
    virtual bw::Sprite* getSpriteElementGlow() const { return spriteElementGlow.get(); }
    virtual void setSpriteElementGlow(bw::Sprite* sprite) { spriteElementGlow = sprite; }
    virtual bw::Sprite* getSpriteElementShape() const { return spriteElementShape.get(); }
    virtual void setSpriteElementShape(bw::Sprite* sprite) { spriteElementShape = sprite; }
    // Current life, shown for 3 s after each change. Null when the font did not load.
    virtual bw::Label* getLblElementLife() const { return lblElementLife.get(); }
    virtual void setLblElementLife(bw::Label* label) { lblElementLife = label; }
    // Current life as a share of the maximum, on the container's top edge.
    virtual bw::ProgressTimer* getElementLifePointProgress() const {
        return elementLifePointProgress.get();
    }
    virtual void setElementLifePointProgress(bw::ProgressTimer* bar) {
        elementLifePointProgress = bar;
    }

    BW_PROPERTY(std::int32_t, elementColorType, ElementColorType)  // 1 ... 6
    BW_PROPERTY(std::int32_t, elementType, ElementType)            // strength class 1 ... 5
    BW_PROPERTY(float, elementLifeMax, ElementLifeMax)
    BW_PROPERTY(std::int32_t, elementLife, ElementLife)
    BW_PROPERTY(float, elementSpeedMoveStep1, ElementSpeedMoveStep1)  // points per second
    BW_PROPERTY(float, elementSpeedMoveStep2, ElementSpeedMoveStep2)
    BW_PROPERTY(float, elementSpeedMoveAround, ElementSpeedMoveAround)
    BW_PROPERTY(std::int32_t, elementShapeType, ElementShapeType)  // 1 ... 20
    BW_PROPERTY(std::int32_t, movingStatus, MovingStatus)          // 1 ... 7
    BW_PROPERTY(bool, onBadStatusPoison, OnBadStatusPoison)
    BW_PROPERTY(std::int32_t, badStatusPoisonTime, BadStatusPoisonTime)  // ms to the next tick
    BW_PROPERTY(std::int32_t, badStatusPoisonTimeDefault, BadStatusPoisonTimeDefault)  // ms
    BW_PROPERTY(std::int32_t, badStatusPoisonTotalTrigger, BadStatusPoisonTotalTrigger)
    BW_PROPERTY(std::int32_t, badStatusPoisonTotalTriggerDefault,
                BadStatusPoisonTotalTriggerDefault)
    BW_PROPERTY(bool, isElementVeteran, IsElementVeteran)
    BW_PROPERTY(bool, isBoss, IsBoss)
    BW_PROPERTY(bool, isElementAttack, IsElementAttack)
    BW_PROPERTY(std::int32_t, attackTotal, AttackTotal)              // children per attack
    BW_PROPERTY(std::int32_t, attackTime, AttackTime)                // ms to the next attack
    BW_PROPERTY(std::int32_t, attackTimeDefault, AttackTimeDefault)  // ms
    BW_PROPERTY(bool, isReadyForCleanup, IsReadyForCleanup)
    BW_PROPERTY(bool, isOnRemove, IsOnRemove)

  public:
    // What the element needs from the layers above it; any call may be empty (then that sound,
    // effect or screen reaction is skipped). The gameplay layer installs them at start-up.
    struct Links {
        // Queues a sound for the sound pool's next tick.
        std::function<void(const std::string& fileName)> addToSoundPool;
        // The manager's bottom-strip tint and screen shake (seconds), on CommonGame::gManager.
        std::function<void(GameManager&)> tintTrigger;
        std::function<void(GameManager&, float duration)> animationEarthQuake;
        // A particle burst of the .plist under `parent` at `at`, textured with the sprite frame,
        // emitting for `duration` seconds; null when nothing plays. The element sets its order,
        // rate, end colour and height afterwards.
        std::function<bw::ParticleSystem*(bw::Node* parent, bw::Vec2 at, const char* plistFile,
                                          const char* textureFrame, float duration,
                                          bool removeOnFinish)>
            playParticleEffect;
        // One run of the smoke puff-up animation on a new node under `parent` at `at` that
        // removes itself at the end; null when nothing plays.
        std::function<bw::Node*(bw::Node* parent, bw::Vec2 at, float scale)> playSmokePuff;
    };
    static void setLinks(Links links);

    static constexpr int kContainerZOrder = 5;
    static constexpr int kFloatingLabelZOrder = 9;
    static constexpr int kVaporizeZOrder = 27;

    // --- movement ---
    // Starts the move the element's kind and stage call for.
    void startMoving();
    // Stops the tagged move: stage 2 -> 1, 4 -> 3, 5 or 6 -> 7.
    void stopMoving();
    // The stage stopMoving leaves behind for `stage` (a stopped stage is kept).
    static std::int32_t stoppedStage(std::int32_t stage);
    // Stages 1, 3 and 7: the manager calls startMoving on the next frame.
    bool isOnStopping() const;
    void _updateMovingStatus(std::int32_t stage) { movingStatus = stage; }
    // Seconds from `from` to `to` at `speed` points per second; 1.5 × while poisoned and
    // 1.25 × for a boss.
    float _getMoveDuration(bw::Vec2 from, bw::Vec2 to, float speed) const;
    void moveToStep1();
    void moveToLastStep();
    void moveToLastStepFromBossChild();
    void moveAround();
    // Fades the element out at the bottom; the player loses its maximum life.
    void reachBottom();

    // --- hits and display ---
    // One hit: the number, the life bar, the red tint; the death at 0 life, else a new shape
    // 0.5 s later when `changeShape`. Nothing once the element is on removal.
    void attackElement(std::int32_t damage, bool yellow, bool changeShape);
    void _showDamage(std::int32_t damage, bool yellow);
    void _showDamageReceived(std::int32_t damage, bw::Vec2 position);
    static float _getScaleByDamage(std::int32_t damage);
    void _showIncScore(std::int32_t points, bw::Vec2 position);
    void _showLifeBar();
    void _updateElementLifeStatus();
    void _updateElementLifeStatusProgress();
    void _onAttackTint(bw::Color3B color);
    // The shape icon's colour by status; called every frame by the manager.
    void changeShapeColor();
    // The flash when a stroke picks this element; a new shape half a second later.
    void targetHighLight();
    void _changeShape();
    // A new shape `wait` seconds from now (each asked for is made, in the order asked).
    void _queueShapeChange(float wait);

    // --- status ---
    bool isAvailableForAttack() const { return elementLife > 0; }
    bool isAttackable() const { return isBoss || isElementVeteran; }
    bool isKillableByInstantDeadSkill() const { return !isBoss; }
    // Poisoned with a full count of ticks; the tick countdown runs on.
    void triggerPoison();
    // True when a poison tick is due after `dt` seconds.
    bool isPoisonEffect(float dt);
    // True when a boss or veteran is due to spawn children after `dt` seconds.
    bool isAttackReady(float dt);
    // The segment a-b crosses an edge of the container's bounding box.
    bool isIntersect(bw::Vec2 a, bw::Vec2 b) const;

    // --- transformations and removal ---
    void transformToBoss();
    void transformToElementVeteran();
    void transformToElementVeteran(bw::Vec2 position, std::int32_t colorType);
    void transformToElementAttack(bw::Vec2 position, std::int32_t colorType);
    void _onRemoveElement();
    void _onRemoveElementEffect();
    static bw::Color3B _getVaporizeColor(std::int32_t colorType);

    // Brings every picture and the life display in line with the properties.
    void updateLatestConfigShape();
    // Sorting with it puts the element nearest the bottom first.
    static bool sortAscending(const GameElement* a, const GameElement* b);

    // True when `name` (a recognizer template name, "_reverse" or not) selects this element's
    // shape type; unknown names select nothing.
    bool isMatchShapeType(const std::string& name) const;

    // "playing/shape/<shape name>.png" of elementShapeType; "line" outside 1-20.
    std::string _getShapeName() const;
    // The picture of a kind and colour type; kinds other than 1 and 3 give the glow.
    static std::string _getElementContainer(std::int32_t kind, std::int32_t colorType);
    // A shape type for CommonGame::mLevel: 1-9 up to level 9, one more per level to 20.
    static std::int32_t _getRandomShapeType();
    // Upper end of the strength roll at a level: 35, 75, 90 or 100.
    static std::int32_t _getMaxPercentType(std::int32_t level);

    // The recognizer names this element answers to, with their shape types (82 keys).
    const std::map<std::string, std::int32_t>& getArrayMatchShapeType() const {
        return arrayMatchShapeType;
    }

  protected:
    explicit GameElement(bw::Node* parent);

    void _initData();
    void _resetStatusConfig();
    void _initArrayMatchShapeType();
    void _addShapeToArrayMatchShapeType(const std::string& name, std::int32_t shapeType,
                                        bool withReverse);

    bw::Node* parentNode = nullptr;  // not retained
    bool isOnTint = false;
    float tintDuration = 0.5f;  // seconds
    std::int32_t tagMove = 10;
    std::int32_t tagTint = 11;
    std::int32_t tagLifeBar = 12;
    std::map<std::string, std::int32_t> arrayMatchShapeType;

    // Where the container starts: above the top edge at a random x.
    bw::Vec2 startPosition;

  private:
    void _initPictures();
    // The death step, when the falling container arrives: sound, score, smoke.
    void _onRemoveElementArrived();
    // The bottom step, after the fade: the player's loss.
    void _onReachBottomFaded();

    bw::RefPtr<bw::Sprite> spriteElement;
    bw::RefPtr<bw::Sprite> spriteElementGlow;
    bw::RefPtr<bw::Sprite> spriteElementShape;
    bw::RefPtr<bw::Label> lblElementLife;
    bw::RefPtr<bw::ProgressTimer> elementLifePointProgress;
    bw::RefPtr<PendingCalls> shapeChanges;  // the shape changes waiting, while any is
};
