#include "game/GameElement.h"

#include <algorithm>

#include "engine/Log.h"
#include "engine/Sprite.h"
#include "game/Common.h"
#include "game/CommonGame.h"
#include "recognizer/ShapeTypes.h"

namespace {

struct StrengthRow {
    int life;
    int speedStep1, speedStep2, speedAround;
};

// By strength class 1 ... 5.
constexpr StrengthRow kStrengthRows[] = {
    {10, 50, 45, 50}, {20, 45, 45, 50}, {30, 45, 35, 45}, {60, 35, 25, 35}, {80, 25, 25, 25},
};

struct VariationRow {
    int upTo;  // the variation roll in (previous row's upTo, upTo]
    float lifeFrom, lifeTo, speedFrom, speedTo;
};

// Rolls of 0 ... 75 keep the class values. Then: tougher and slower, weaker and faster, much
// tougher and much slower, much weaker and much faster.
constexpr VariationRow kVariationRows[] = {
    {75, 1.0f, 1.0f, 1.0f, 1.0f},  {85, 1.1f, 1.25f, 0.6f, 0.7f},  {96, 0.9f, 0.95f, 1.1f, 1.25f},
    {98, 1.25f, 1.5f, 0.4f, 0.5f}, {100, 0.8f, 0.9f, 1.25f, 1.5f},
};

// The millisecond clock, moved on by one when it would repeat an id already given out. Weapons
// tell the elements they struck apart by id, so two elements born in the same millisecond (the
// children a boss spawns in one frame) must not share one: a piercing or bouncing weapon would
// pass the second by, and area damage around the first would spare it.
std::int64_t nextElementID() {
    static std::int64_t last = 0;
    last = std::max(Common::getCurMiliSeconds(), last + 1);
    return last;
}

// A sprite of the frame, or an empty one when the packs do not hold it (the cache has logged
// the name): the element keeps its position and its behaviour without the picture.
bw::Sprite* frameSprite(const std::string& frameName) {
    if (bw::Sprite* sprite = bw::Sprite::createWithSpriteFrameName(frameName)) return sprite;
    return bw::Sprite::create();
}

constexpr const char* kLifeFont = "font_yellow.fnt";
constexpr const char* kLifeBarInner = "playing/others/playing_bar_life_point_inner.png";
constexpr const char* kLifeBarOuter = "playing/others/playing_bar_life_point_outer.png";

int rollScaled(int value, float from, float to) {
    const float v = static_cast<float>(value);
    return Common::getRandomNumber(static_cast<int>(from * v), static_cast<int>(to * v));
}

}  // namespace

GameElement* GameElement::create(bw::Node* parent) {
    auto* element = new GameElement(parent);
    element->autorelease();
    return element;
}

GameElement::GameElement(bw::Node* parent) : parentNode(parent) {
    _initData();
}

GameElement::~GameElement() {
    // The children go with the container; cleanup stops every action that calls back here.
    if (!spriteElement) return;
    if (spriteElement->getParent()) {
        spriteElement->removeFromParentAndCleanup(true);
    } else {
        spriteElement->cleanup();
    }
}

bool GameElement::sortAscending(const GameElement* a, const GameElement* b) {
    return a->spriteElement->getPositionY() < b->spriteElement->getPositionY();
}

// --- shapes ---

void GameElement::_addShapeToArrayMatchShapeType(const std::string& name, std::int32_t shapeType,
                                                 bool withReverse) {
    arrayMatchShapeType[name] = shapeType;
    if (withReverse) arrayMatchShapeType[name + "_reverse"] = shapeType;
}

void GameElement::_initArrayMatchShapeType() {
    for (int type = 1; type <= DollarRecognizer::kShapeTypeCount; ++type) {
        for (const std::string& name : DollarRecognizer::templateNamesOfType(type)) {
            _addShapeToArrayMatchShapeType(name, type, true);
        }
    }
}

bool GameElement::isMatchShapeType(const std::string& name) const {
    const auto it = arrayMatchShapeType.find(name);
    return it != arrayMatchShapeType.end() && it->second == elementShapeType;
}

std::string GameElement::_getShapeName() const {
    std::string shape = DollarRecognizer::shapeNameOfType(elementShapeType);
    if (shape.empty()) {
        bw::logMessage(">>> There is no way to get here...");
        shape = "line";
    }
    return "playing/shape/" + shape + ".png";
}

std::string GameElement::_getElementContainer(std::int32_t kind, std::int32_t colorType) {
    const char* folder = "element_glow";
    if (kind == kPictureContainer) folder = "element";
    if (kind == kPictureAttackContainer) folder = "element_attack";
    return std::string("playing/container/") + folder + "/" + std::to_string(colorType) + ".png";
}

std::int32_t GameElement::_getRandomShapeType() {
    const std::int32_t level = CommonGame::mLevel;
    const std::int32_t shapes = level < 9 ? 9 : (level > 20 ? 20 : level);
    return Common::getRandomNumber(1, shapes);
}

std::int32_t GameElement::_getMaxPercentType(std::int32_t level) {
    if (level >= 1 && level <= 3) return 35;
    if (level >= 4 && level <= 8) return 75;
    if (level >= 9 && level <= 15) return 90;
    return 100;
}

// --- the roll ---

void GameElement::_initData() {
    _initArrayMatchShapeType();

    const bw::Size screen = Common::getScreenSize();
    const int x = Common::getRandomNumber(static_cast<int>(screen.width * 0.1f),
                                          static_cast<int>(screen.width * 0.9f));
    startPosition = bw::Vec2(static_cast<float>(x), screen.height * 1.1f);
    elementColorType = Common::getRandomNumber(1, 6);
    _initPictures();
    elementShapeType = _getRandomShapeType();
    spriteElementShape = frameSprite(_getShapeName());
    const bw::Size box = spriteElement->getContentSize();
    spriteElementShape->setPosition(box.width * 0.5f, box.height * 0.5f);
    spriteElement->addChild(spriteElementShape.get(), 3);
    _resetStatusConfig();
}

void GameElement::_initPictures() {
    spriteElement = frameSprite(_getElementContainer(kPictureContainer, elementColorType));
    spriteElement->setPosition(startPosition);
    if (parentNode) parentNode->addChild(spriteElement.get(), kContainerZOrder);
    const bw::Size box = spriteElement->getContentSize();

    spriteElementGlow = frameSprite(_getElementContainer(kPictureGlow, elementColorType));
    spriteElementGlow->setPosition(box.width * 0.5f, box.height * 0.5f);
    spriteElementGlow->setVisible(false);
    spriteElement->addChild(spriteElementGlow.get(), -1);

    lblElementLife = Common::createBMFont("0", kLifeFont);
    if (lblElementLife) {
        lblElementLife->setScale(0.5f);
        lblElementLife->setPosition(box.width * 0.5f, -box.height * 0.15f);
        lblElementLife->setVisible(false);
        spriteElement->addChild(lblElementLife.get(), 1);
    }

    // Grows from the left; the frame sits centred behind it.
    elementLifePointProgress = bw::ProgressTimer::create(frameSprite(kLifeBarInner));
    elementLifePointProgress->setType(bw::ProgressTimer::Type::Bar);
    elementLifePointProgress->setMidpoint(bw::Vec2(0, 0));
    elementLifePointProgress->setBarChangeRate(bw::Vec2(1, 0));
    elementLifePointProgress->setPercentage(100);
    bw::Sprite* outer = frameSprite(kLifeBarOuter);
    const bw::Size bar = elementLifePointProgress->getContentSize();
    outer->setPosition(bar.width * 0.5f, bar.height * 0.5f);
    elementLifePointProgress->addChild(outer, -1);
    elementLifePointProgress->setVisible(false);
    elementLifePointProgress->setPosition(box.width * 0.5f, box.height);
    spriteElement->addChild(elementLifePointProgress.get(), 2);
}

void GameElement::updateLatestConfigShape() {
    Common::setSpriteFrame(spriteElementShape.get(), _getShapeName().c_str());
    Common::setSpriteFrame(spriteElement.get(),
                           _getElementContainer(kPictureContainer, elementColorType).c_str());
    if (isElementAttack) {
        Common::setSpriteFrame(
            spriteElement.get(),
            _getElementContainer(kPictureAttackContainer, elementColorType).c_str());
        // Attacking children draw behind the others. Set rather than lowered, so that running
        // through here again keeps them one step down.
        spriteElement->setLocalZOrder(kContainerZOrder - 1);
    }
    Common::setSpriteFrame(spriteElementGlow.get(),
                           _getElementContainer(kPictureGlow, elementColorType).c_str());
    const bw::Size box = spriteElement->getContentSize();
    spriteElementShape->setPosition(box.width * 0.5f, box.height * 0.5f);
    if (isBoss || isElementVeteran) spriteElementGlow->setVisible(true);
    _showLifeBar();
    _updateElementLifeStatus();
    _updateElementLifeStatusProgress();
}

void GameElement::_resetStatusConfig() {
    const std::int32_t level = CommonGame::mLevel;

    const int strength = Common::getRandomNumber(0, _getMaxPercentType(level));
    if (strength <= 10) {
        elementType = 1;
    } else if (strength <= 35) {
        elementType = 2;
    } else if (strength <= 75) {
        elementType = 3;
    } else if (strength <= 90) {
        elementType = 4;
    } else {
        elementType = 5;
    }
    const StrengthRow& base = kStrengthRows[elementType - 1];

    const int variation = Common::getRandomNumber(0, 100);
    const VariationRow* row = &kVariationRows[0];
    for (const VariationRow& candidate : kVariationRows) {
        row = &candidate;
        if (variation <= candidate.upTo) break;
    }
    elementLifeMax = static_cast<float>(rollScaled(base.life, row->lifeFrom, row->lifeTo));
    elementSpeedMoveStep1 =
        static_cast<float>(rollScaled(base.speedStep1, row->speedFrom, row->speedTo));
    elementSpeedMoveStep2 =
        static_cast<float>(rollScaled(base.speedStep2, row->speedFrom, row->speedTo));
    elementSpeedMoveAround =
        static_cast<float>(rollScaled(base.speedAround, row->speedFrom, row->speedTo));

    // Each level makes elements a tenth tougher.
    elementLifeMax = elementLifeMax * (static_cast<float>(level - 1) * 0.1f + 1.0f);
    elementLife = static_cast<std::int32_t>(elementLifeMax);
    _updateElementLifeStatus();

    isOnRemove = false;
    isReadyForCleanup = false;
    movingStatus = kStageWaitStep1;
    tagMove = 10;
    tagTint = 11;
    tagLifeBar = 12;
    tintDuration = 0.5f;
    isOnTint = false;
    elementID = nextElementID();
    isBoss = false;
    isElementAttack = false;
    isElementVeteran = false;
    onBadStatusPoison = false;
    badStatusPoisonTime = 1500;
    badStatusPoisonTimeDefault = 1500;
    badStatusPoisonTotalTrigger = 5;
    badStatusPoisonTotalTriggerDefault = 5;
    attackTime = CommonGame::getAttackTime(level);
    attackTimeDefault = attackTime;
    attackTotal = CommonGame::getAttackTotal(level);
}
