// PlayingGuidance: see the header.
#include "gameplay/PlayingGuidance.h"

#include <algorithm>
#include <limits>

#include "engine/ActionInterval.h"
#include "engine/Label.h"
#include "engine/Log.h"
#include "game/Common.h"
#include "game/CommonStorage.h"
#include "game/GameElement.h"
#include "gameplay/GameManager.h"
#include "recognizer/GeometricRecognizer.h"
#include "recognizer/ShapeTypes.h"

namespace {

constexpr float kDrawSeconds = 2.0f;  // the finger's way along the symbol
constexpr float kRestSeconds = 0.8f;  // the drawn symbol stays, then it starts again
constexpr float kBox = 230.0f;        // the demonstration's size, design points

}  // namespace

// The symbol's built-in drawing (screen coordinates, y down), fitted into a kBox square centred
// at `centre` in layer space (y up), proportions kept. The first drawing of the shape's name is
// the one its icon shows (start dot, arrow); the handwritten ones after it start elsewhere.
std::vector<bw::Vec2> PlayingGuidance::symbolPath(int shapeType, bw::Vec2 centre) {
    const std::vector<std::string> names = DollarRecognizer::templateNamesOfType(shapeType);
    if (names.empty()) return {};
    DollarRecognizer::Path2D raw;
    for (const auto& t : DollarRecognizer::GeometricRecognizer::builtInTemplates()) {
        if (t.name != names.front()) continue;
        raw = t.points;
        break;
    }
    if (raw.empty()) return {};
    double minX = std::numeric_limits<double>::max(), minY = minX;
    double maxX = std::numeric_limits<double>::lowest(), maxY = maxX;
    for (const auto& p : raw) {
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
    const double side = std::max({maxX - minX, maxY - minY, 1.0});
    const double k = kBox / side;
    std::vector<bw::Vec2> path;
    for (const auto& p : raw)
        path.emplace_back(centre.x + static_cast<float>((p.x - (minX + maxX) / 2) * k),
                          centre.y - static_cast<float>((p.y - (minY + maxY) / 2) * k));
    return path;
}

PlayingGuidance* PlayingGuidance::createIfFirstGame(bw::Node* layer) {
    if (!layer || CommonStorage::sharedStorage()->getFirstStrokeDone()) return nullptr;
    auto* guidance = new PlayingGuidance(layer);
    guidance->autorelease();
    return guidance;
}

PlayingGuidance::~PlayingGuidance() {
    _hide();
}

void PlayingGuidance::_hide() {
    if (overlay_) overlay_->removeFromParentAndCleanup(true);
    overlay_.reset();
    if (ring_) ring_->removeFromParentAndCleanup(true);
    ring_.reset();
}

void PlayingGuidance::step(float dt, GameManager* manager) {
    if (done_ || !manager) return;
    if (!overlay_) {
        // The first box in sight: its symbol must be there to see beside the lesson. Where
        // several are (a first game resumed), the highest, which stays longest.
        const float inSight = Common::getScreenSize().height - 60.0f;
        GameElement* chosen = nullptr;
        for (const auto& element : manager->getArrElements()) {
            bw::Sprite* box = element->getSpriteElement();
            if (element->getIsOnRemove() || !box || box->getPosition().y > inSight) continue;
            if (!chosen || box->getPosition().y > chosen->getSpriteElement()->getPosition().y)
                chosen = element.get();
        }
        if (chosen) _show(chosen->getElementShapeType(), chosen->getSpriteElement());
        return;
    }
    idle_ += dt;
    if (!holding_ && idle_ >= kHoldAfterSeconds) {
        holding_ = true;
        manager->pauseGame();
    }
}

void PlayingGuidance::_show(int shapeType, bw::Sprite* element) {
    const bw::Size size = Common::getScreenSize();
    const bw::Vec2 elementAt = element->getPosition();
    // The box in question glows until the lesson ends.
    if ((ring_ = bw::Sprite::createWithSpriteFrameName("playing/container/element/highlight.png"))) {
        const bw::Size box = element->getContentSize();
        ring_->setPosition(bw::Vec2(box.width * 0.5f, box.height * 0.5f));
        element->addChild(ring_.get(), 10);
        ring_->runAction(bw::RepeatForever::create(bw::Sequence::create(
            {bw::FadeTo::create(0.4f, 90), bw::FadeTo::create(0.4f, 255)})));
    }
    shapeType_ = shapeType;
    overlay_ = bw::Node::create();
    overlay_->setTag(kTagOverlay);
    layer_->addChild(overlay_.get(), 50);
    // Below the box, clear of it. A box too low for that (a first game resumed) has the lesson
    // above it instead, the board kept over the field between the life bar and the top bar,
    // on whichever side covers less of the box.
    constexpr float kBoxHalf = 48.0f, kGap = 12.0f, kFloor = 150.0f, kCeiling = 60.0f;
    // The lesson's edges about its centre: the board's top, and its bottom or the hand under
    // the finger's tip at the symbol's lowest point, whichever is lower.
    const float above = 40.0f + (kBox + 190) / 2;
    constexpr float kHand = 116.0f;  // the finger's picture under its tip
    const float below = std::min(40.0f - (kBox + 190) / 2, -kBox / 2 - kHand);
    const float under = std::max(
        std::min(size.height * 0.42f, elementAt.y - kBoxHalf - kGap - above), kFloor - below);
    const float over =
        std::min(elementAt.y + kBoxHalf + kGap - below, size.height - kCeiling - above);
    const auto covered = [&](float c) {
        return std::max(0.0f, std::min(c + above, elementAt.y + kBoxHalf) -
                                  std::max(c + below, elementAt.y - kBoxHalf));
    };
    const float centreY = covered(over) < covered(under) ? over : under;
    const bw::Vec2 centre(size.width * 0.5f, centreY);
    path_ = symbolPath(shapeType, centre);
    if (bw::Sprite* board = Common::createSpriteRect(kBox + 120, kBox + 190, bw::Color3B(18, 22, 48))) {
        board->setOpacity(150);
        board->setPosition(centre + bw::Vec2(0, 40));
        overlay_->addChild(board, 0);
    }
    if (bw::Label* line = Common::createBMFont("Draw the symbol of a box", "font_white.fnt")) {
        line->setScale(0.6f);
        line->setPosition(centre + bw::Vec2(0, kBox / 2 + 95));
        overlay_->addChild(line, 2);
    }
    if (bw::Label* line = Common::createBMFont("to strike it", "font_white.fnt")) {
        line->setScale(0.6f);
        line->setPosition(centre + bw::Vec2(0, kBox / 2 + 55));
        overlay_->addChild(line, 2);
    }
    ink_ = bw::DrawNode::create();
    overlay_->addChild(ink_, 1);
    inked_ = false;
    if ((finger_ = bw::Sprite::createWithSpriteFrameName("playing/others/guide_finger.png"))) {
        finger_->setAnchorPoint(bw::Vec2(0.38f, 0.96f));  // the tip of the finger
        overlay_->addChild(finger_, 3);
    }
    overlay_->schedule([this](float dt) { _animate(dt); }, "guidance_animate");
    _animate(0.0f);
    bw::logMessage(">>> first game: showing how to draw \"%s\"",
                   DollarRecognizer::shapeNameOfType(shapeType).c_str());
}

void PlayingGuidance::_animate(float dt) {
    if (path_.empty()) return;
    static const bw::Color4F kGold(1.0f, 215.0f / 255.0f, 0.0f, 1.0f);
    static const bw::Color4F kDot(1.0f, 1.0f, 1.0f, 1.0f);
    clock_ += dt;
    if (clock_ >= kDrawSeconds + kRestSeconds) clock_ = 0.0f;
    const float t = std::min(clock_ / kDrawSeconds, 1.0f);
    const std::size_t reached = static_cast<std::size_t>(t * static_cast<float>(path_.size() - 1));
    // The ink keeps what it has drawn: each frame adds the segments the finger passed since the
    // last, and it starts over only when the demonstration does.
    if (!inked_ || reached < inkedTo_) {
        ink_->clear();
        ink_->drawDot(path_.front(), 11.0f, kDot);
        inked_ = true;
        inkedTo_ = 0;
    }
    for (std::size_t i = inkedTo_ + 1; i <= reached; ++i)
        ink_->drawSegment(path_[i - 1], path_[i], 6.0f, kGold);
    inkedTo_ = reached;
    if (finger_) finger_->setPosition(path_[reached]);
}

void PlayingGuidance::_release(GameManager* manager) {
    if (!holding_) return;
    holding_ = false;
    if (manager) manager->resumeGame();
}

void PlayingGuidance::strokeBegan(GameManager* manager) {
    idle_ = 0.0f;
    _release(manager);
}

void PlayingGuidance::strokeFinished(GameManager* manager) {
    _release(manager);
    if (done_) return;
    done_ = true;
    CommonStorage::sharedStorage()->setFirstStrokeDone(true);
    _hide();
}
