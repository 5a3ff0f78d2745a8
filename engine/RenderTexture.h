// The render texture: an off-screen target of a given size that nodes are drawn into.
//   rt->beginWithClear(0, 0, 0, 0); rt->drawNode(sprite); rt->end(); rt->getTexture();
// Between begin and end, drawNode visits a node into the target (the target's lower-left
// corner is (0, 0) of the node's parent space). The drawing runs with the renderer's next
// frame, before the scene, so the texture is ready wherever the scene uses it; without a
// renderer (headless tests) the texture keeps its size and stays blank.
// Owns: its texture (retained; hand it on by retaining it). In the scene graph it draws its
// texture at its content size.
#pragma once

#include "engine/Node.h"
#include "engine/Renderer.h"
#include "engine/Texture2D.h"

namespace bw {

class RenderTexture : public Node {
  public:
    // Sizes in texels (one texel a point); null for an empty size.
    static RenderTexture* create(int width, int height);

    // Components in [0, 1].
    void beginWithClear(float r, float g, float b, float a);
    // Keeps what the target already holds.
    void begin();
    // Visits `node` (and its children) into the target; only between begin and end.
    void drawNode(Node* node);
    void end();
    bool isDrawing() const { return drawing_; }

    Texture2D* getTexture() const { return texture_.get(); }

    void draw(Renderer& renderer, const AffineTransform& transform, float globalZ) override;

  private:
    RenderTexture() = default;
    void open(const Color4F* clear);

    RefPtr<Texture2D> texture_;
    Renderer* renderer_ = nullptr;  // the one drawn into between begin and end
    bool drawing_ = false;
};

}  // namespace bw
