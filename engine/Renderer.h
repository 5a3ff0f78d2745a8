// What the scene graph submits to while it is visited. The concrete renderers (GLES2, null)
// live in engine/backends/ and grow this interface; the scene graph only needs the frame
// brackets and rectangular clipping so far.
#pragma once

#include "engine/Math.h"

namespace bw {

class Renderer {
  public:
    virtual ~Renderer() = default;
    virtual void beginFrame() {}
    virtual void endFrame() {}
    // Restricts later drawing to a rectangle in world (scene) coordinates until popClip.
    virtual void pushClip(const Rect& worldRect) { (void)worldRect; }
    virtual void popClip() {}
};

}  // namespace bw
