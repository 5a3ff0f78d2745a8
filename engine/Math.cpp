/*
 * Computes rectangle tests and unions, colour conversions, and the rotation, bounds and inverse of
 * the affine transform. Results depend on the operands alone and come back as new values.
 * Rectangles are combined through their edges and turned back into origin and size at the end.
 */
#include "engine/Math.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace bw {

const Color3B Color3B::kWhite{255, 255, 255};
const Color3B Color3B::kBlack{0, 0, 0};

float Vec2::length() const {
    return std::hypot(x, y);
}

bool Rect::containsPoint(Vec2 p) const {
    return p.x >= getMinX() && p.x <= getMaxX() && p.y >= getMinY() && p.y <= getMaxY();
}

// (0, 0, 2, 2) with (3, 1, 1, 4) has edges 0..4 and 0..5, giving (0, 0, 4, 5). A zero-sized
// rectangle still counts as a point and stretches the result.
Rect Rect::unionWithRect(const Rect& o) const {
    const float minX = std::min(getMinX(), o.getMinX());
    const float minY = std::min(getMinY(), o.getMinY());
    const float maxX = std::max(getMaxX(), o.getMaxX());
    const float maxY = std::max(getMaxY(), o.getMaxY());
    return {minX, minY, maxX - minX, maxY - minY};
}

Color4F::Color4F(Color4B c) : r(c.r / 255.0f), g(c.g / 255.0f), b(c.b / 255.0f), a(c.a / 255.0f) {}

Color4F::Color4F(Color3B c, float a_) : r(c.r / 255.0f), g(c.g / 255.0f), b(c.b / 255.0f), a(a_) {}

AffineTransform AffineTransform::rotationClockwise(float degrees) {
    const double rad = degrees * std::numbers::pi / 180.0;
    const float cs = static_cast<float>(std::cos(rad));
    const float sn = static_cast<float>(std::sin(rad));
    // Clockwise in y-up space: (1, 0) goes to (cos, -sin).
    return {cs, -sn, sn, cs, 0, 0};
}

Rect AffineTransform::apply(const Rect& r) const {
    // A rotation or a negative scale can make any corner the extreme one, so all four are
    // measured.
    const Vec2 corners[4] = {
        apply(Vec2(r.getMinX(), r.getMinY())), apply(Vec2(r.getMaxX(), r.getMinY())),
        apply(Vec2(r.getMinX(), r.getMaxY())), apply(Vec2(r.getMaxX(), r.getMaxY()))};
    float minX = corners[0].x, maxX = corners[0].x, minY = corners[0].y, maxY = corners[0].y;
    for (const Vec2& p : corners) {
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
    return {minX, minY, maxX - minX, maxY - minY};
}

AffineTransform AffineTransform::inverse() const {
    const float det = a * d - b * c;
    // A zero scale has no inverse; hand back the identity rather than infinities.
    if (det == 0.0f) return identity();
    const float inv = 1.0f / det;
    // Scale 2 with tx 10 has det 4 and inverts to scale 0.5 with tx -5, so x = 10 goes back to 0.
    return {d * inv, -b * inv, -c * inv, a * inv, (c * ty - d * tx) * inv, (b * tx - a * ty) * inv};
}

}  // namespace bw
