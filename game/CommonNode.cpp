// Common's node helpers: the one place labels, re-framed sprites, plain rectangles and
// textures cut out of sprite frames are made, so every screen builds them the same way.
// No state. A name the engine cannot resolve (a font that does not load, a frame the cache
// does not hold) gives null or changes nothing; the engine has already logged it.
#include "engine/Label.h"
#include "engine/RenderTexture.h"
#include "engine/Sprite.h"
#include "engine/SpriteFrame.h"
#include "game/Common.h"

bw::Label* Common::createBMFont(const char* text, const char* fontFile) {
    if (!fontFile) return nullptr;
    bw::Label* label = bw::Label::createWithBMFont(fontFile, text ? text : "",
                                                   bw::TextHAlignment::Left, 0, bw::Vec2());
    if (!label) return nullptr;
    // Created left-aligned and then centred: only the horizontal alignment changes.
    label->setHorizontalAlignment(bw::TextHAlignment::Center);
    label->setScale(1.0f);
    return label;
}

void Common::setSpriteFrame(bw::Sprite* sprite, const char* frameName) {
    if (!sprite || !frameName) return;
    bw::SpriteFrame* frame = bw::SpriteFrameCache::getInstance()->getSpriteFrameByName(frameName);
    sprite->setDisplayFrame(frame);  // a null frame changes nothing
}

bw::Sprite* Common::createSpriteRect(float width, float height, bw::Color3B color) {
    bw::Sprite* sprite = bw::Sprite::create();
    sprite->setTextureRect(bw::Rect(0, 0, width, height));
    sprite->setColor(color);
    return sprite;
}

bw::Texture2D* Common::getTexture2DFromSpriteFrame(const char* frameName) {
    if (!frameName) return nullptr;
    bw::Sprite* sprite = bw::Sprite::createWithSpriteFrameName(frameName);
    if (!sprite) return nullptr;
    // Drawn from its lower-left corner, the frame fills the target exactly, whatever its
    // trim offset in the atlas.
    sprite->setAnchorPoint(bw::Vec2(0, 0));
    const bw::Size size = sprite->getContentSize();
    bw::RenderTexture* target =
        bw::RenderTexture::create(static_cast<int>(size.width), static_cast<int>(size.height));
    if (!target) return nullptr;
    target->beginWithClear(0, 0, 0, 0);
    target->drawNode(sprite);
    target->end();
    return target->getTexture();
}
