// GameStrokeAnswer: see the header.
#include "gameplay/GameStrokeAnswer.h"

#include <algorithm>
#include <string>

#include "engine/ActionInstant.h"
#include "engine/ActionInterval.h"
#include "engine/Label.h"
#include "engine/Sprite.h"
#include "fx/CommonSound.h"
#include "game/Common.h"
#include "recognizer/ShapeTypes.h"

namespace {
constexpr const char* kUnreadFont = "font_white.fnt";
const bw::Color3B kDimColour(150, 150, 150);
}  // namespace

// The returned pointer is for immediate use: the action sequence takes the node off its parent
// after about 1.2 s (0.5 + 0.4 + 0.3).
GameStrokeAnswer* GameStrokeAnswer::show(bw::Node* parent, bw::Vec2 where, int shapeType,
                                         StrokeAnswer kind) {
    if (!parent) return nullptr;
    // A type without a name has no icon frame to look up, so it falls back to the "?" and is
    // stored as type 0.
    if (kind != StrokeAnswer::Unread &&
        DollarRecognizer::shapeNameOfType(shapeType).empty())
        kind = StrokeAnswer::Unread;
    auto* answer = new GameStrokeAnswer(kind == StrokeAnswer::Unread ? 0 : shapeType, kind);
    answer->autorelease();
    answer->setName(kName);
    answer->build();

    // Above the end of the stroke, but never off the screen.
    const bw::Size screen = Common::getScreenSize();
    const float margin = 30.0f;
    // std::clamp needs its low bound no higher than its high one, hence the inner max: a screen 40
    // wide gives 10, raised to 30.
    answer->setPosition(std::clamp(where.x, margin, std::max(margin, screen.width - margin)),
                        std::clamp(where.y + kRise, margin, std::max(margin, screen.height - margin)));
    parent->addChild(answer, kZOrder);

    // The fade starts from the current opacity, so it must be zero before the sequence runs.
    answer->setOpacity(0);
    answer->runAction(bw::Sequence::create(
        {bw::FadeTo::create(kFadeInSeconds, answer->getShownOpacity()),
         bw::DelayTime::create(kHoldSeconds), bw::FadeTo::create(kFadeOutSeconds, 0),
         bw::RemoveSelf::create()}));
    if (kind == StrokeAnswer::NoContainer) CommonSound::sharedSound()->addToSoundPool(kMissSound);
    return answer;
}

void GameStrokeAnswer::build() {
    // Fades and tint are applied to this node, and cascading carries them to the face, its child.
    setCascadeOpacityEnabled(true);
    setCascadeColorEnabled(true);
    bw::Node* face = nullptr;
    if (kind == StrokeAnswer::Unread) {
        face = Common::createBMFont("?", kUnreadFont);
    } else {
        const std::string frame =
            "playing/shape/" + DollarRecognizer::shapeNameOfType(shapeType) + ".png";
        // Without the frame the face stays null, and the empty node still runs its sequence and
        // leaves.
        if (bw::Sprite* icon = bw::Sprite::createWithSpriteFrameName(frame)) {
            icon->setScale(kIconScale);
            face = icon;
        }
    }
    if (face) addChild(face);
    if (kind == StrokeAnswer::NoContainer) setColor(kDimColour);
    // This scale multiplies the icon's own, so a hit grows from 0.6 to 0.75.
    if (kind == StrokeAnswer::Hit) {
        // A little swell as it brightens, the way a hit lands.
        setScale(0.8f);
        runAction(bw::ScaleTo::create(kFadeInSeconds, 1.0f));
    }
}
