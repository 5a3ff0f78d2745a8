#include "engine/View.h"

namespace bw {

View* View::create(const std::string& title, Size frameSize) {
    auto* v = new View(title, frameSize);
    v->autorelease();
    return v;
}

void View::setDesignResolutionSize(float width, float height, ResolutionPolicy policy) {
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
    return frameSize_.width / design.width;
}

float View::getScaleY() const {
    const Size design = getDesignResolutionSize();
    if (design.height <= 0 || frameSize_.height <= 0) return 1.0f;
    return frameSize_.height / design.height;
}

Vec2 View::convertFramePointToDesign(Vec2 pixel) const {
    const Size design = getDesignResolutionSize();
    return {pixel.x / getScaleX(), design.height - pixel.y / getScaleY()};
}

Vec2 View::convertDesignPointToFrame(Vec2 point) const {
    const Size design = getDesignResolutionSize();
    return {point.x * getScaleX(), (design.height - point.y) * getScaleY()};
}

}  // namespace bw
