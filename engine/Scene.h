// The full-window nodes: scene (the root of what the Director runs), layer and colour layer.
// They are sized to the window and ignore their anchor for positioning, so (0, 0) puts them
// over the whole screen.
#pragma once

#include "engine/Node.h"

namespace bw {

class Scene : public Node {
  public:
    BW_CREATE_FUNC(Scene)
    bool init() override;

  protected:
    Scene() = default;
};

class Layer : public Node {
  public:
    BW_CREATE_FUNC(Layer)
    bool init() override;

  protected:
    Layer() = default;
};

// A layer filled with one colour (the renderer draws it; this part only keeps the values).
class LayerColor : public Layer {
  public:
    BW_CREATE_FUNC(LayerColor)
    static LayerColor* create(const Color4B& color);
    static LayerColor* create(const Color4B& color, float width, float height);

    // Transparent black over the window.
    bool init() override;
    virtual bool initWithColor(const Color4B& color);
    virtual bool initWithColor(const Color4B& color, float width, float height);

    // The colour with the displayed opacity as alpha.
    Color4B getDisplayedColor4B() const { return Color4B(displayedColor_, displayedOpacity_); }

    // One untextured quad over the content size, in the displayed colour and opacity.
    void draw(Renderer& renderer, const AffineTransform& transform, float globalZ) override;

  protected:
    LayerColor() = default;
};

}  // namespace bw
