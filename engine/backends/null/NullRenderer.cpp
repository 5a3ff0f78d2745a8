/*
 * Copies each batch, target and clip rectangle into current_ while a frame is drawn and swaps it
 * with last_ when the frame ends, so readers see a finished frame. After the swap current_ holds
 * the older frame, whose batch records the next onBeginFrame moves to spare_ for drawBatch to
 * reuse. The current target and clip are kept as state and stamped on each batch.
 */
#include "engine/backends/null/NullRenderer.h"

#include "engine/Texture2D.h"

namespace bw {

void NullRenderer::onBeginFrame(Size) {
    // The records of the frame before last give their memory to this frame's.
    for (BatchRecord& b : current_.batches) spare_.push_back(std::move(b));
    current_.batches.clear();
    current_.targets.clear();
    current_.scissors.clear();
    target_ = -1;
    clipped_ = false;
}

void NullRenderer::onEndFrame() {
    std::swap(last_, current_);
    ++frames_;
}

void NullRenderer::drawBatch(const DrawBatch& batch) {
    BatchRecord r;
    if (!spare_.empty()) {
        r = std::move(spare_.back());
        spare_.pop_back();
        // Clearing keeps the vectors' capacity for reuse. It matters with keepGeometry_ off too,
        // when nothing below would replace the old geometry.
        r.vertices.clear();
        r.indices.clear();
        r.rects.clear();
    }
    r.primitive = batch.primitive;
    r.textureId = batch.texture ? batch.texture->getId() : 0;
    r.blend = batch.blend;
    r.vertexCount = batch.vertexCount;
    r.indexCount = batch.indexCount;
    r.target = target_;
    r.clipped = clipped_;
    r.clip = clip_;
    if (keepGeometry_ && batch.rects) {
        r.rects.assign(batch.rects, batch.rects + batch.rectCount);
    } else if (keepGeometry_) {
        r.vertices.assign(batch.vertices, batch.vertices + batch.vertexCount);
        if (batch.indices) r.indices.assign(batch.indices, batch.indices + batch.indexCount);
    }
    current_.batches.push_back(std::move(r));
}

void NullRenderer::setScissor(const Rect* worldRect) {
    clipped_ = worldRect != nullptr;
    clip_ = worldRect ? *worldRect : Rect();
    if (worldRect) current_.scissors.push_back(*worldRect);
}

void NullRenderer::beginTarget(const Texture2D& target, const Color4F* clear) {
    TargetRecord r;
    r.textureId = target.getId();
    r.cleared = clear != nullptr;
    if (clear) r.clearColor = *clear;
    current_.targets.push_back(r);
    // Index of the target just pushed: 0 for the first of a frame, 1 for the second.
    target_ = static_cast<int>(current_.targets.size()) - 1;
}

void NullRenderer::endTarget() {
    target_ = -1;
}

}  // namespace bw
