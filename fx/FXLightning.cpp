#include "fx/FXLightning.h"

#include <cmath>
#include <cstdio>

#include "engine/ActionInstant.h"
#include "engine/ActionInterval.h"
#include "engine/Renderer.h"
#include "engine/SpriteFrame.h"
#include "game/Common.h"
#include "game/RemoveAfter.h"

namespace {
constexpr double kHalfPi = 1.5707963267948966;
}

FXLightning* FXLightning::create(bw::Node* parent, bw::Vec2 start, bw::Vec2 end, float width,
                                 float duration, int type) {
    if (!parent) return nullptr;
    auto* bolt = new FXLightning();
    bolt->autorelease();
    bolt->_initialize(parent, start, end, width, duration, type);
    return bolt;
}

void FXLightning::_initialize(bw::Node* parent, bw::Vec2 start, bw::Vec2 end, float width,
                              float duration, int type) {
    const std::string name = getNameByType(type);
    // Where the frame lies in the texture: its rectangle of the sheet, or all of a cut-out.
    bw::Vec2 origin(0, 0), span(1, 1);
    bw::SpriteFrame* frame = bw::SpriteFrameCache::getInstance()->getSpriteFrameByName(name);
    if (frame && frame->getTexture() && !frame->isRotated() &&
        frame->getTexture()->getPixelsWide() > 0 && frame->getTexture()->getPixelsHigh() > 0) {
        texture_ = frame->getTexture();
        const float w = static_cast<float>(texture_->getPixelsWide());
        const float h = static_cast<float>(texture_->getPixelsHigh());
        const bw::Rect r = frame->getRect();
        origin = bw::Vec2(r.getMinX() / w, r.getMinY() / h);
        span = bw::Vec2(r.size.width / w, r.size.height / h);
    } else {
        texture_ = Common::getTexture2DFromSpriteFrame(name.c_str());
    }

    // Across the ribbon u runs 0 -> 1; along it each vertex pair steps 1/60 of the image.
    for (int k = 0; k < kMaxVertices; k += 2) {
        const float v = static_cast<float>(k) / static_cast<float>(kMaxVertices);
        texCoords_[k] = bw::Vec2(0, v);
        texCoords_[k + 1] = bw::Vec2(1, v);
    }
    for (int k = 0; k < kMaxVertices; ++k)
        sheetCoords_[k] =
            bw::Vec2(origin.x + texCoords_[k].x * span.x, origin.y + texCoords_[k].y * span.y);

    start_ = start;
    end_ = end;
    vertexCount_ = -1;
    width_ = width;
    lightningConfig(5.0f, 7.0f);

    // At the parent's origin, so the strip's vertices are the parent's coordinates.
    setPosition(0, 0);
    parent->addChild(this, kLocalZOrder);
    runAction(RemoveAfter::create(duration, false));
}

std::string FXLightning::getNameByType(int type) {
    if (type < 1 || type > 6) return "lightning/custom_lightning.png";
    char name[64];
    std::snprintf(name, sizeof name, "lightning/custom_lightning_%d.png", type);
    return name;
}

void FXLightning::lightningConfig(float jitterScale, float noiseAmplitude) {
    jitterScale_ = jitterScale;
    noiseAmplitude_ = noiseAmplitude;
}

int FXLightning::getVertexCount() const {
    const double length =
        std::hypot(static_cast<double>(end_.x) - start_.x, static_cast<double>(end_.y) - start_.y);
    const double wanted = length / kFullLength * kMaxVertices;
    // Written so that a NaN or infinite length (a broken point) draws nothing instead of
    // converting an out-of-range double.
    if (!(wanted >= 0.0) || !std::isfinite(wanted)) return 0;
    return wanted >= kMaxVertices ? kMaxVertices : static_cast<int>(wanted);
}

void FXLightning::visit(bw::Renderer& renderer, const bw::AffineTransform& parentTransform) {
    if (!visible_) return;
    render(renderer, parentTransform * getNodeToParentTransform());
}

void FXLightning::render(bw::Renderer& renderer, const bw::AffineTransform& transform) {
    // The ends never move: the direction across the bolt and its vertex count are worked out
    // once, at the first render.
    if (vertexCount_ < 0) {
        const float theta = static_cast<float>(std::atan2(static_cast<double>(end_.y) - start_.y,
                                                          static_cast<double>(end_.x) - start_.x) -
                                               kHalfPi);
        across_ = bw::Vec2(std::cos(theta), std::sin(theta));
        vertexCount_ = getVertexCount();
    }
    const bw::Vec2 across = across_;
    const int n = vertexCount_;
    const bool steady = Common::isReduceMotion();

    // One vertex makes no triangle; it is skipped rather than dividing by n - 1 = 0.
    if (n >= 2) {
        const float fn = static_cast<float>(n);
        const bw::Vec2 half = across * width_;
        // i + 1 stays inside the arrays: an odd n is at most 59.
        for (int i = 0; i < n; i += 2) {
            const float fi = static_cast<float>(i);
            const float t = fi / (fn - 1.0f);
            const bw::Vec2 centre = start_ * (1.0f - t) + end_ * t;
            const float noise =
                (static_cast<float>(Common::getRandomNumber(0, 99)) / 100.0f - 0.5f) *
                noiseAmplitude_;
            // With reduced motion the bolt keeps the shape of its first frame; the noise is
            // drawn all the same, so the game's random sequence does not change.
            if (steady && drawn_ == n) continue;
            // Steady ends: the jitter fades in from the start and out towards the end.
            float taper = i < fn * 0.5f ? (fi / fn) * 3.0f : ((fn - fi - 2.0f) / fn) * 3.0f;
            taper = taper < 0.0f ? 0.0f : (taper > 1.0f ? 1.0f : taper);
            const bw::Vec2 offset = across * (jitterScale_ * noise * taper);
            vertices_[i] = centre + half + offset;
            vertices_[i + 1] = centre - half + offset;
        }
    }

    drawn_ = n;
    renderer.addTriangleStrip(texture_.get(), bw::BlendFunc::kPremultiplied, vertices_, sheetCoords_,
                              static_cast<std::size_t>(n), transform, globalZOrder_);
}
