// GameElement: one falling target, a coloured container with one shape symbol. This file holds
// what an element is made of and how a new one is rolled by level: colour, strength class,
// life, the three speeds and the shape, the identity the weapons' hit bookkeeping uses, and the
// table that matches recognizer names to shape types. It also names the element's pictures.
//
// It does not move, draw or die here: the container, glow, icon, life label and life bar and
// the behaviour on them (descent, hits, poison, transformations, death) build on this.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "engine/Math.h"
#include "engine/Node.h"
#include "engine/Ref.h"
#include "game/GameProperty.h"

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
};
