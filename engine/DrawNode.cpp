/*
 * Builds thick round-capped lines and discs as indexed triangles and hands them to the renderer
 * with the node's transform and opacity applied. Each shape asks roomFor for its whole vertex
 * count, then appends to the shared vertex and index arrays, so it is added complete or not at
 * all. The arrays last until clear() empties them; draw() changes only a scratch copy.
 */
#include "engine/DrawNode.h"

#include <algorithm>
#include <cmath>

#include "engine/Log.h"

namespace bw {
namespace {
constexpr float kPi = 3.14159265358979f;
// Triangles per half disc: smooth at the stroke widths the game draws.
constexpr int kCapSegments = 8;
// One draw call holds 16-bit indices.
constexpr std::size_t kMaxVertices = 65535;

// Multiplies the colour by its alpha before rounding to bytes: (1, 0.5, 0, 0.5) becomes (128, 64,
// 0, 128).
Color4B toPremultiplied(const Color4F& c) {
    auto byte = [](float v) {
        return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
    };
    const float a = std::clamp(c.a, 0.0f, 1.0f);
    return Color4B(byte(c.r * a), byte(c.g * a), byte(c.b * a), byte(a));
}
}  // namespace

// Has to be asked before the shape's first vertex is added; that keeps the indices from addVertex
// within 16 bits. A segment takes 24 vertices, so 2730 of them (65520) fit and the next is
// refused. The refusal is logged once until clear().
bool DrawNode::roomFor(std::size_t n) const {
    if (vertices_.size() + n <= kMaxVertices) return true;
    if (!reportedFull_) {
        logMessage(">>> draw node: full (%zu vertices); clear it before drawing more",
                   vertices_.size());
    }
    const_cast<DrawNode*>(this)->reportedFull_ = true;
    return false;
}

std::uint16_t DrawNode::addVertex(Vec2 p, const Color4B& color) {
    Vertex v;
    v.position = p;
    v.color = color;
    vertices_.push_back(v);
    return static_cast<std::uint16_t>(vertices_.size() - 1);
}

// A fan of 10 vertices and 8 triangles; neighbouring triangles share a rim vertex through
// `previous`.
void DrawNode::addHalfDisc(Vec2 center, float radius, float start, const Color4B& color) {
    const std::uint16_t c = addVertex(center, color);
    std::uint16_t previous =
        addVertex(center + Vec2(std::cos(start), std::sin(start)) * radius, color);
    for (int i = 1; i <= kCapSegments; ++i) {
        const float a = start + kPi * static_cast<float>(i) / kCapSegments;
        const std::uint16_t next =
            addVertex(center + Vec2(std::cos(a), std::sin(a)) * radius, color);
        indices_.insert(indices_.end(), {c, previous, next});
        previous = next;
    }
}

void DrawNode::drawSegment(Vec2 from, Vec2 to, float radius, const Color4F& color) {
    // Written as a negation so that a NaN radius is turned away along with zero and negative ones.
    if (!(radius > 0) || !std::isfinite(radius)) return;
    if (!roomFor(4 + 2 * (kCapSegments + 2))) return;
    const Color4B c = toPremultiplied(color);
    const Vec2 d = to - from;
    const float length = d.length();
    // Direction of the line; a zero-length segment is a dot.
    const Vec2 dir = length > 1e-6f ? d / length : Vec2(1, 0);
    const Vec2 normal(-dir.y, dir.x);
    const Vec2 side = normal * radius;
    const std::uint16_t a = addVertex(from + side, c);
    const std::uint16_t b = addVertex(from - side, c);
    const std::uint16_t e = addVertex(to + side, c);
    const std::uint16_t f = addVertex(to - side, c);
    indices_.insert(indices_.end(), {a, b, e, e, b, f});
    // For a line pointing right the normal is (0, 1) and the angle π/2: the first cap sweeps from
    // π/2 to 3π/2, through the left side, and the second from there on through the right.
    const float angle = std::atan2(normal.y, normal.x);
    // The cap at `from` bulges backwards, the one at `to` forwards.
    addHalfDisc(from, radius, angle, c);
    addHalfDisc(to, radius, angle + kPi, c);
    ++shapes_;
}

void DrawNode::drawDot(Vec2 center, float radius, const Color4F& color) {
    if (!(radius > 0) || !std::isfinite(radius)) return;
    if (!roomFor(2 * (kCapSegments + 2))) return;
    const Color4B c = toPremultiplied(color);
    addHalfDisc(center, radius, 0, c);
    addHalfDisc(center, radius, kPi, c);
    ++shapes_;
}

void DrawNode::clear() {
    vertices_.clear();
    indices_.clear();
    shapes_ = 0;
    reportedFull_ = false;
}

void DrawNode::draw(Renderer& renderer, const AffineTransform& transform, float globalZ) {
    if (indices_.empty()) return;
    // The stored vertices stay in node space, because transform and opacity may differ at the next
    // draw. The copy keeps their order, so the indices fit it unchanged.
    scratch_ = vertices_;
    const float opacity = displayedOpacity_ / 255.0f;
    for (Vertex& v : scratch_) {
        v.position = transform.apply(v.position);
        if (displayedOpacity_ != 255) {
            // With premultiplied colours, opacity has to scale all four channels, not just alpha.
            v.color = Color4B(static_cast<std::uint8_t>(v.color.r * opacity),
                              static_cast<std::uint8_t>(v.color.g * opacity),
                              static_cast<std::uint8_t>(v.color.b * opacity),
                              static_cast<std::uint8_t>(v.color.a * opacity));
        }
    }
    renderer.addTriangles(nullptr, blend_, scratch_.data(), scratch_.size(), indices_.data(),
                          indices_.size(), globalZ);
}

}  // namespace bw
