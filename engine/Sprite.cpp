/*
 * Builds sprites from a texture, a rectangle of one or a sprite frame, and works out the quad they
 * show. The setters only store the picture and mark localDirty_; updateLocal later turns that
 * state into cached corners and texture coordinates, when local() finds the flag set or the
 * content size changed. Colour stays out of that cache and is applied as the quad is built. frame_
 * is set only while the picture comes from a frame: replacing the texture or rectangle drops it.
 */
#include "engine/Sprite.h"

#include <cstddef>
#include <utility>

#include "engine/TextureCache.h"

namespace bw {

// Only the positions change; colours and texture coordinates come along with the copy.
Quad transformQuad(const Quad& q, const AffineTransform& t) {
    Quad out = q;
    out.tl.position = t.apply(q.tl.position);
    out.bl.position = t.apply(q.bl.position);
    out.tr.position = t.apply(q.tr.position);
    out.br.position = t.apply(q.br.position);
    return out;
}

Sprite* Sprite::create() {
    auto* s = new Sprite();
    s->init();
    s->autorelease();
    return s;
}

bool Sprite::init() {
    // A leaf sprite's draw reads the node's hot run and then the state below; Node::prefetch
    // asks for kHotRunBytes from the run's start, which must be that run exactly. (offsetof on
    // a class with a table: GCC and Clang lay such classes out plainly.)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
    constexpr std::size_t hotStart = offsetof(Sprite, rotationCachedFor_);
    // The checks name private members, so they have to live inside a member function. Moving or
    // adding members in a way that changes this span stops the build until kHotRunBytes agrees.
    constexpr std::size_t drawEnd = offsetof(Sprite, rect_) + sizeof(rect_);
    static_assert(offsetof(Sprite, localZOrder_) % 8 == 0 &&
                      offsetof(Sprite, visible_) < offsetof(Sprite, localZOrder_) + 8 &&
                      offsetof(Sprite, plainVisit_) < offsetof(Sprite, localZOrder_) + 8,
                  "a hidden child's local z and flags must share eight aligned bytes");
    static_assert(offsetof(Sprite, localDirty_) >= offsetof(Sprite, globalZOrder_) &&
                      offsetof(Sprite, texture_) < drawEnd && offsetof(Sprite, local_) < drawEnd &&
                      offsetof(Sprite, localSize_) < drawEnd,
                  "Sprite's drawing state must follow the node's hot run and end with rect_");
    static_assert(drawEnd - hotStart == kHotRunBytes,
                  "Node::kHotRunBytes must be the run a leaf sprite's draw reads");
#pragma GCC diagnostic pop
    anchorPoint_ = Vec2(0.5f, 0.5f);
    return true;
}

Sprite* Sprite::create(const std::string& textureFile) {
    Texture2D* texture = TextureCache::getInstance()->addImage(textureFile);
    return texture ? createWithTexture(texture) : nullptr;
}

Sprite* Sprite::createWithTexture(Texture2D* texture) {
    if (!texture) return nullptr;
    return createWithTexture(texture, Rect(Vec2(), texture->getContentSize()));
}

Sprite* Sprite::createWithTexture(Texture2D* texture, const Rect& rect, bool rotated) {
    Sprite* s = create();
    s->texture_ = texture;
    s->setTextureRect(rect, rotated);
    return s;
}

Sprite* Sprite::createWithSpriteFrame(SpriteFrame* frame) {
    if (!frame) return nullptr;
    Sprite* s = create();
    s->setSpriteFrame(frame);
    return s;
}

Sprite* Sprite::createWithSpriteFrameName(const std::string& frameName) {
    return createWithSpriteFrame(SpriteFrameCache::getInstance()->getSpriteFrameByName(frameName));
}

void Sprite::setSpriteFrame(SpriteFrame* frame) {
    if (!frame) return;
    // Needed even though local() compares content sizes: a new frame with the same original size
    // would otherwise keep the old texture coordinates.
    localDirty_ = true;
    frame_ = frame;
    texture_ = frame->getTexture();
    rect_ = frame->getRect();
    rotated_ = frame->isRotated();
    offset_ = frame->getOffset();
    setContentSize(frame->getOriginalSize());
}

void Sprite::setSpriteFrame(const std::string& frameName) {
    setSpriteFrame(SpriteFrameCache::getInstance()->getSpriteFrameByName(frameName));
}

// A different frame object also counts when texture, rectangle, rotation and offset agree, so this
// can be true while frame_ is null. The original size is not compared.
bool Sprite::isFrameDisplayed(const SpriteFrame* frame) const {
    if (!frame) return false;
    return frame_.get() == frame ||
           (texture_.get() == frame->getTexture() && rect_ == frame->getRect() &&
            rotated_ == frame->isRotated() && offset_ == frame->getOffset());
}

// A rectangle that already has a size is kept, along with its rotation, offset and content size.
// So a null texture leaves a plain rectangle of the same size, while the same texture again
// returns early and keeps the frame.
void Sprite::setTexture(Texture2D* texture) {
    if (texture == texture_.get()) return;
    localDirty_ = true;
    frame_ = nullptr;
    texture_ = texture;
    if (texture && (rect_.size.width <= 0 || rect_.size.height <= 0))
        setTextureRect(Rect(Vec2(), texture->getContentSize()));
}

void Sprite::setTextureRect(const Rect& rect, bool rotated) {
    setTextureRect(rect, rotated, rect.size);
}

void Sprite::setTextureRect(const Rect& rect, bool rotated, const Size& untrimmedSize) {
    localDirty_ = true;
    frame_ = nullptr;
    rect_ = rect;
    rotated_ = rotated;
    // With no offset, updateLocal centres the rectangle in the content size: 40 x 20 in an
    // untrimmed 100 x 60 starts at (30, 20).
    offset_ = Vec2();
    setContentSize(untrimmedSize);
}

void Sprite::clearImage() {
    localDirty_ = true;
    frame_ = nullptr;
    texture_ = nullptr;
    rect_ = Rect();
    rotated_ = false;
    offset_ = Vec2();
    setContentSize(Size());
}

// Content 100 x 60, rectangle 40 x 20 and offset (10, -5) give x 40 to 80 and y 15 to 35. Flipped
// in x, the span becomes 100 - 80 = 20 to 60.
void Sprite::updateLocal() const {
    localDirty_ = false;
    localSize_ = contentSize_;
    Local& q = local_;
    const float w = rect_.size.width, h = rect_.size.height;
    float x0 = (contentSize_.width - w) * 0.5f + offset_.x;
    float y0 = (contentSize_.height - h) * 0.5f + offset_.y;
    float x1 = x0 + w, y1 = y0 + h;
    // A trimmed picture mirrors about the centre of the untrimmed one.
    if (flippedX_) {
        x0 = contentSize_.width - x1;
        x1 = x0 + w;
    }
    if (flippedY_) {
        y0 = contentSize_.height - y1;
        y1 = y0 + h;
    }
    q.x0 = x0, q.y0 = y0, q.x1 = x1, q.y1 = y1;
    // Cleared first so that a sprite that lost its texture does not keep old coordinates.
    q.tl = q.bl = q.tr = q.br = Vec2();
    if (texture_) {
        const float tw = static_cast<float>(texture_->getPixelsWide());
        const float th = static_cast<float>(texture_->getPixelsHigh());
        // The packed region is w × h, or h × w when the picture was turned clockwise.
        const float rw = rotated_ ? h : w, rh = rotated_ ? w : h;
        // A rotated 40 x 20 picture at (64, 32) fills 20 x 40 texels, so in a 256 x 256 texture u
        // runs from 0.25 to 84 / 256 and v from 0.125 to 72 / 256.
        const float u0 = rect_.origin.x / tw, u1 = (rect_.origin.x + rw) / tw;
        const float v0 = rect_.origin.y / th, v1 = (rect_.origin.y + rh) / th;
        if (rotated_) {
            // Turned clockwise: the picture's top edge runs down the region's right side.
            q.tl = Vec2(u1, v0);
            q.tr = Vec2(u1, v1);
            q.bl = Vec2(u0, v0);
            q.br = Vec2(u0, v1);
        } else {
            q.tl = Vec2(u0, v0);
            q.tr = Vec2(u1, v0);
            q.bl = Vec2(u0, v1);
            q.br = Vec2(u1, v1);
        }
        // Flips swap texture coordinates, not corners, so x0 stays the left edge and y0 the
        // bottom. Coming after the rotation choice, they mirror the upright picture either way.
        if (flippedX_) {
            std::swap(q.tl, q.tr);
            std::swap(q.bl, q.br);
        }
        if (flippedY_) {
            std::swap(q.tl, q.bl);
            std::swap(q.tr, q.br);
        }
    }
}

// The top corners take y1 because node space has y up, while texture v grows downwards. The colour
// is worked out on each call, so tint changes need no localDirty_.
Quad Sprite::getQuad() const {
    const Local& l = local();
    const Color4B color = premultipliedColor(displayedColor_, displayedOpacity_);
    Quad q;
    q.tl = Vertex{Vec2(l.x0, l.y1), color, l.tl};
    q.bl = Vertex{Vec2(l.x0, l.y0), color, l.bl};
    q.tr = Vertex{Vec2(l.x1, l.y1), color, l.tr};
    q.br = Vertex{Vec2(l.x1, l.y0), color, l.br};
    return q;
}

SpriteBatchNode* SpriteBatchNode::create(const std::string& textureFile, int capacity) {
    return createWithTexture(TextureCache::getInstance()->addImage(textureFile), capacity);
}

// A null texture, as from a failed load in create, gives a null batch. The capacity is merely
// stored.
SpriteBatchNode* SpriteBatchNode::createWithTexture(Texture2D* texture, int capacity) {
    if (!texture) return nullptr;
    auto* batch = new SpriteBatchNode();
    batch->texture_ = texture;
    batch->capacity_ = capacity;
    batch->autorelease();
    return batch;
}

}  // namespace bw
