/*
 * Derives scales, rectangle and points afresh from the frame size, design size and policy on each
 * call, so a resize needs no other update. Both conversions build on getVisibleRect and the two
 * scales, which makes them inverses apart from rounding. Until a design size is set, one point is
 * one pixel.
 */
#include "engine/View.h"

#include <algorithm>

namespace bw {

View* View::create(const std::string& title, Size frameSize) {
    auto* v = new View(title, frameSize);
    v->autorelease();
    return v;
}

void View::setDesignResolutionSize(float width, float height, ResolutionPolicy policy) {
    // A refused size leaves the earlier design and policy in force.
    if (width <= 0 || height <= 0) return;
    designSize_ = Size(width, height);
    hasDesign_ = true;
    policy_ = policy;
}

Size View::getDesignResolutionSize() const {
    return hasDesign_ ? designSize_ : frameSize_;
}

float View::getScaleX() const {
    const Size design = getDesignResolutionSize();
    // A frame not sized yet (minimised window) maps one to one rather than to zero.
    if (design.width <= 0 || frameSize_.width <= 0) return 1.0f;
    const float sx = frameSize_.width / design.width;
    // The tighter axis decides: a 300 x 200 frame over a 100 x 100 design gives min(3, 2) = 2.
    if (policy_ == ResolutionPolicy::ShowAll && design.height > 0 && frameSize_.height > 0)
        return std::min(sx, frameSize_.height / design.height);
    return sx;
}

float View::getScaleY() const {
    if (policy_ == ResolutionPolicy::ShowAll) return getScaleX();
    const Size design = getDesignResolutionSize();
    if (design.height <= 0 || frameSize_.height <= 0) return 1.0f;
    return frameSize_.height / design.height;
}

Rect View::getVisibleRect() const {
    const Size design = getDesignResolutionSize();
    if (policy_ != ResolutionPolicy::ShowAll || frameSize_.width <= 0 || frameSize_.height <= 0)
        return Rect(0, 0, design.width, design.height);
    const float scale = getScaleX();
    // At scale 2, a 300 x 200 frame shows 150 x 100 points; max keeps rounding from cutting into
    // the design area.
    const float w = std::max(design.width, frameSize_.width / scale);
    const float h = std::max(design.height, frameSize_.height / scale);
    return Rect((design.width - w) * 0.5f, (design.height - h) * 0.5f, w, h);
}

Vec2 View::convertFramePointToDesign(Vec2 pixel) const {
    const Rect visible = getVisibleRect();
    // Pixel y = 0 is the top edge, hence the subtraction.
    return {visible.origin.x + pixel.x / getScaleX(),
            visible.origin.y + visible.size.height - pixel.y / getScaleY()};
}

Vec2 View::convertDesignPointToFrame(Vec2 point) const {
    const Rect visible = getVisibleRect();
    return {(point.x - visible.origin.x) * getScaleX(),
            (visible.origin.y + visible.size.height - point.y) * getScaleY()};
}

}  // namespace bw
