/*
 * Draws a cut-down copy of a sprite's quad in proportion to a percentage. The setters only clamp
 * and store, and each draw works the result out afresh: getShownFraction turns percentage,
 * midpoint and change rate into a rectangle of fractions, getShownQuad cuts that rectangle out of
 * the sprite's quad and colours it, and draw transforms it and queues it with the sprite's texture
 * and blend. Setters may therefore be called in any order between draws.
 */
#include "engine/ProgressTimer.h"

#include <algorithm>

#include "engine/Log.h"

namespace bw {
namespace {
Vertex lerpVertex(const Vertex& a, const Vertex& b, float t) {
    // Copying a first keeps its colour, which is not interpolated; getShownQuad sets one colour on
    // all four corners afterwards.
    Vertex v = a;
    v.position = a.position + (b.position - a.position) * t;
    v.texCoord = a.texCoord.toVec2() + (b.texCoord.toVec2() - a.texCoord.toVec2()) * t;
    return v;
}

// The point at fractions (fx, fy) of a quad, by bilinear interpolation (positions and
// texture coordinates, so a rotated frame cuts the right texels).
Vertex at(const Quad& q, float fx, float fy) {
    return lerpVertex(lerpVertex(q.bl, q.br, fx), lerpVertex(q.tl, q.tr, fx), fy);
}
}  // namespace

ProgressTimer* ProgressTimer::create(Sprite* sprite) {
    if (!sprite) return nullptr;
    auto* timer = new ProgressTimer();
    timer->anchorPoint_ = Vec2(0.5f, 0.5f);
    timer->setSprite(sprite);
    timer->autorelease();
    return timer;
}

void ProgressTimer::setSprite(Sprite* sprite) {
    // Null is ignored and the previous sprite stays. The content size is copied at this call only.
    if (!sprite) return;
    sprite_ = sprite;
    setContentSize(sprite->getContentSize());
}

void ProgressTimer::setMidpoint(Vec2 m) {
    midpoint_ = Vec2(std::clamp(m.x, 0.0f, 1.0f), std::clamp(m.y, 0.0f, 1.0f));
}

void ProgressTimer::setBarChangeRate(Vec2 rate) {
    barChangeRate_ = Vec2(std::clamp(rate.x, 0.0f, 1.0f), std::clamp(rate.y, 0.0f, 1.0f));
}

void ProgressTimer::setPercentage(float p) {
    percentage_ = std::clamp(p, 0.0f, 100.0f);
}

Rect ProgressTimer::getShownFraction() const {
    const float alpha = percentage_ / 100.0f;
    float lo[2], hi[2];
    const float mid[2] = {midpoint_.x, midpoint_.y};
    const float rate[2] = {barChangeRate_.x, barChangeRate_.y};
    for (int axis = 0; axis < 2; ++axis) {
        // An axis with rate r shows (1 − r) + r·alpha of the sprite.
        const float extent = (1.0f - rate[axis]) + rate[axis] * alpha;
        lo[axis] = mid[axis] - extent * 0.5f;
        // With midpoint 0, rate 1 and 40 percent, extent is 0.4 and the span starts as -0.2 to
        // 0.2. The shift below makes it 0 to 0.4, so the length is kept and the bar grows from the
        // left or lower edge.
        hi[axis] = mid[axis] + extent * 0.5f;
        if (lo[axis] < 0) {
            hi[axis] -= lo[axis];
            lo[axis] = 0;
        }
        if (hi[axis] > 1) {
            lo[axis] -= hi[axis] - 1;
            hi[axis] = 1;
        }
        // The extent is at most 1, so only rounding in the shift above can leave lo below 0.
        lo[axis] = std::max(lo[axis], 0.0f);
    }
    return Rect(lo[0], lo[1], hi[0] - lo[0], hi[1] - lo[1]);
}

bool ProgressTimer::getShownQuad(Quad* out) const {
    if (!sprite_) return false;
    const Rect f = getShownFraction();
    // An axis with rate 1 has no extent at 0 percent, so there is nothing to draw. With both rates
    // 0 the whole sprite shows at any percentage.
    if (f.size.width <= 0 || f.size.height <= 0) return false;
    const Quad whole = sprite_->getQuad();
    Quad q;
    q.bl = at(whole, f.getMinX(), f.getMinY());
    q.br = at(whole, f.getMaxX(), f.getMinY());
    q.tl = at(whole, f.getMinX(), f.getMaxY());
    q.tr = at(whole, f.getMaxX(), f.getMaxY());
    // Opacities of 128 and 128 give 16384 / 255, cut to 64.
    const auto opacity =
        static_cast<std::uint8_t>(sprite_->getDisplayedOpacity() * displayedOpacity_ / 255);
    const Color4B color = premultipliedColor(sprite_->getDisplayedColor(), opacity);
    q.tl.color = q.bl.color = q.tr.color = q.br.color = color;
    *out = q;
    return true;
}

void ProgressTimer::draw(Renderer& renderer, const AffineTransform& transform, float globalZ) {
    if (type_ == Type::Radial) {
        // Static, so the message is logged once per run for all timers together.
        static bool reported = false;
        if (!reported) logMessage(">>> progress timer: radial timers draw as bars");
        reported = true;
    }
    Quad q;
    if (!getShownQuad(&q)) return;
    // The sprite's own quad is in its content space, which is the timer's.
    renderer.addQuad(sprite_->getTexture(), sprite_->getBlendFunc(), transformQuad(q, transform),
                     globalZ);
}

}  // namespace bw
