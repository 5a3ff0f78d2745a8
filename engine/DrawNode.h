// The draw node: a collection of plain-coloured shapes kept until cleared. A segment is a
// thick line with round caps: a rectangle along the line plus a half disc at each end.
// Geometry is in node space and drawn as one triangle list with premultiplied colours.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/Node.h"
#include "engine/Renderer.h"

namespace bw {

class DrawNode : public Node {
  public:
    BW_CREATE_FUNC(DrawNode)

    // `radius` is half the line's thickness, in points; colour components in [0, 1].
    void drawSegment(Vec2 from, Vec2 to, float radius, const Color4F& color);
    // A filled disc.
    void drawDot(Vec2 center, float radius, const Color4F& color);
    void clear();

    // Node-space triangles, three indices each.
    const std::vector<Vertex>& getVertices() const { return vertices_; }
    const std::vector<std::uint16_t>& getIndices() const { return indices_; }
    // Segments and dots drawn since the last clear.
    std::size_t getShapeCount() const { return shapes_; }

    void setBlendFunc(BlendFunc blend) { blend_ = blend; }
    BlendFunc getBlendFunc() const { return blend_; }

    void draw(Renderer& renderer, const AffineTransform& transform, float globalZ) override;

  protected:
    DrawNode() = default;

  private:
    // A half disc of `radius` around `center`, from angle `start` through π radians.
    void addHalfDisc(Vec2 center, float radius, float start, const Color4B& color);
    std::uint16_t addVertex(Vec2 p, const Color4B& color);
    bool roomFor(std::size_t vertices) const;

    std::vector<Vertex> vertices_;
    std::vector<std::uint16_t> indices_;
    std::size_t shapes_ = 0;
    BlendFunc blend_ = BlendFunc::kPremultiplied;
    std::vector<Vertex> scratch_;
    bool reportedFull_ = false;
};

}  // namespace bw
