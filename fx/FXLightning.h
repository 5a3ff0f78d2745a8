// FXLightning: one lightning bolt between two points, a textured triangle strip whose centre
// line jitters afresh every frame, so the bolt flickers while it lives (with reduced motion,
// Common::isReduceMotion, it keeps its first frame's shape). The strip samples its
// frame where the frame lies in its sheet and is queued as triangles, so bolts batch with the
// flashes at their ends and everything else drawn from that sheet. It adds itself to the
// parent it is given (z-order 1000), draws in the parent's coordinates and removes itself
// (with cleanup) after its duration. It does not play sounds or show the flashes at its ends
// (CommonEffect does).
#pragma once

#include <string>

#include "engine/Node.h"
#include "engine/Texture2D.h"

class FXLightning : public bw::Node {
  public:
    static constexpr int kMaxVertices = 60;
    // Bolts this long or longer use every vertex; shorter ones proportionally fewer.
    static constexpr float kFullLength = 480.0f;
    static constexpr int kLocalZOrder = 1000;

    // A bolt from `start` to `end` (the parent's space) with half-width `width` points, living
    // `duration` seconds, textured with the lightning frame of `type`. Owned by the parent;
    // null without a parent.
    static FXLightning* create(bw::Node* parent, bw::Vec2 start, bw::Vec2 end, float width,
                               float duration, int type);

    // "lightning/custom_lightning_<type>.png" for 1 ... 6, "lightning/custom_lightning.png"
    // for anything else.
    virtual std::string getNameByType(int type);
    // Points of sideways displacement per unit of noise, and the noise range (a noise value is
    // in [-amplitude / 2, +amplitude / 2)).
    virtual void lightningConfig(float jitterScale, float noiseAmplitude);

    // Renders this frame's strip; the children are not visited.
    void visit(bw::Renderer& renderer, const bw::AffineTransform& parentTransform) override;
    // Rebuilds the strip with fresh noise and queues it (`transform`: node to world).
    void render(bw::Renderer& renderer, const bw::AffineTransform& transform);

    // Vertices the strip uses at the current length: 0 ... 60 (below 3 nothing is drawn).
    int getVertexCount() const;
    // The strip as the last render left it (positions in the parent's space).
    const bw::Vec2* getVertices() const { return vertices_; }
    // Texture coordinates over the frame, (0, 0) to (1, 1) being the frame's corners.
    const bw::Vec2* getTexCoords() const { return texCoords_; }

    bw::Vec2 getStartPoint() const { return start_; }
    bw::Vec2 getEndPoint() const { return end_; }
    float getWidth() const { return width_; }
    float getJitterScale() const { return jitterScale_; }
    float getNoiseAmplitude() const { return noiseAmplitude_; }
    // The strip's texture (retained): the sheet holding the frame (a cut-out of the frame
    // when the sheet holds it rotated); null when the frame was not in the cache.
    bw::Texture2D* getTexture() const { return texture_.get(); }

  protected:
    FXLightning() = default;
    void _initialize(bw::Node* parent, bw::Vec2 start, bw::Vec2 end, float width, float duration,
                     int type);

  private:
    bw::Vec2 vertices_[kMaxVertices];
    bw::Vec2 texCoords_[kMaxVertices];
    bw::Vec2 sheetCoords_[kMaxVertices];  // texCoords_ mapped into the texture
    float width_ = 0;
    float jitterScale_ = 5.0f;
    float noiseAmplitude_ = 7.0f;
    bw::Vec2 start_;
    bw::Vec2 end_;
    bw::RefPtr<bw::Texture2D> texture_;
    int drawn_ = 0;  // vertices the last render wrote
    int vertexCount_ = -1;  // getVertexCount(), once the first render has worked it out
    bw::Vec2 across_;       // the unit direction across the bolt, likewise
};
