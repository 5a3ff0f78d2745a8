// The null renderer: draws nothing and remembers what a GPU backend would have been asked to
// draw in the last frame, so tests can check ordering, batching, clipping and render targets.
// Owns: a record of the last frame's batches, scissor changes and targets. Does not own the
// counting itself (the Renderer base keeps the statistics the Director reports).
#pragma once

#include <cstdint>
#include <vector>

#include "engine/Renderer.h"

namespace bw {

class NullRenderer : public Renderer {
  public:
    struct BatchRecord {
        Primitive primitive = Primitive::Triangles;
        std::uint32_t textureId = 0;  // 0: untextured
        BlendFunc blend;
        std::size_t vertexCount = 0;
        std::size_t indexCount = 0;
        int target = -1;  // index into targets, or -1 for the scene
        bool clipped = false;
        Rect clip;
        // The vertices and indices of the batch (kept for geometry checks, unless turned off).
        std::vector<Vertex> vertices;
        std::vector<std::uint16_t> indices;
        // Kept instead of vertices when the batch came as upright quads (takeRectQuads).
        std::vector<RectQuad> rects;
    };
    struct TargetRecord {
        std::uint32_t textureId = 0;
        bool cleared = false;
        Color4F clearColor;
    };

    // Batches of the last frame, in the order they would be drawn.
    const std::vector<BatchRecord>& batches() const { return last_.batches; }
    const std::vector<TargetRecord>& targets() const { return last_.targets; }
    // Every clip rectangle set during the last frame (turning clipping off is not listed).
    const std::vector<Rect>& scissors() const { return last_.scissors; }
    std::uint64_t framesDrawn() const { return frames_; }
    // Off: batches are recorded without their vertices and indices (benchmarks, which only
    // count; a GPU backend's upload of them is not what they measure). On by default.
    void setKeepGeometry(bool keep) { keepGeometry_ = keep; }
    // On: batches of upright quads come as RectQuad records, as an instancing GPU backend
    // takes them. Off (the default): every batch comes as vertices.
    void takeRectQuads(bool takes) { setTakesRectQuads(takes); }

  protected:
    void onBeginFrame(Size viewSize) override;
    void onEndFrame() override;
    void drawBatch(const DrawBatch& batch) override;
    void setScissor(const Rect* worldRect) override;
    void beginTarget(const Texture2D& target, const Color4F* clear) override;
    void endTarget() override;

  private:
    struct Record {
        std::vector<BatchRecord> batches;
        std::vector<TargetRecord> targets;
        std::vector<Rect> scissors;
    };
    Record current_;
    Record last_;
    std::vector<BatchRecord> spare_;
    int target_ = -1;
    bool clipped_ = false;
    Rect clip_;
    std::uint64_t frames_ = 0;
    bool keepGeometry_ = true;
};

}  // namespace bw
