// The OpenGL ES 2.0 / WebGL 1 backend of the renderer: what runs unchanged on the desktop
// (EGL) and in the browser. On an ES 3 / WebGL 2 context it also draws batches of upright
// quads as instances of one RectQuad each (half the bytes of their vertices, no indices).
// Owns: two shader programs (textured-coloured, plain-coloured; two more for instances), a
// streaming vertex and index buffer, the index buffer of every quad a batch can hold (built
// once), one GL texture per engine texture (uploaded on first
// use), one framebuffer object per render target. Does not own: the context, the default
// framebuffer or the viewport, which the host sets up (and tells with setWindowPixels).
#pragma once

#include <cstdint>
#include <unordered_map>

#include "engine/Renderer.h"

namespace bw {

class Gles2Renderer : public Renderer {
  public:
    // Needs a current GLES2 context; compiles its shaders now. `instancedQuads`: on an ES 3 /
    // WebGL 2 context, upright quads go as instances (see above). The default is on in the
    // browser, where the GPU's work is another process's, and off natively, where a software
    // GPU does the vertex work on the calling thread and one strip an instance costs it more
    // than the bytes it saves (10 000 bunnies: 9.2 ms a frame against 6.9 under Mesa).
    explicit Gles2Renderer(bool instancedQuads = kInstancedQuadsByDefault);
#ifdef __EMSCRIPTEN__
    static constexpr bool kInstancedQuadsByDefault = true;
#else
    static constexpr bool kInstancedQuadsByDefault = false;
#endif
    ~Gles2Renderer() override;

    // False when the shaders did not compile (the log says why); nothing is drawn then.
    bool isReady() const { return ready_; }
    // GL textures currently alive (for tests and the --fps line).
    std::size_t textureCount() const { return textures_.size(); }
    // GL_MAX_TEXTURE_SIZE of the context, read once when the renderer is made.
    int getMaxTextureSize() const override { return maxTextureSize_; }

  protected:
    void onBeginFrame(Size viewSize) override;
    void onEndFrame() override;
    void drawBatch(const DrawBatch& batch) override;
    void setScissor(const Rect* worldRect) override;
    void beginTarget(const Texture2D& target, const Color4F* clear) override;
    void endTarget() override;

  private:
    struct Program {
        unsigned id = 0;
        int position = -1, color = -1, texCoord = -1;
        int projection = -1, sampler = -1;
    };
    struct GlTexture {
        unsigned texture = 0;
        unsigned framebuffer = 0;  // render targets only
    };
    // Where drawing goes: the window (y up) or a render target (flipped, so its texture's
    // image space has the top row first like a loaded image).
    struct Surface {
        float worldWidth = 0, worldHeight = 0;  // world units mapped onto it
        int pixelWidth = 0, pixelHeight = 0;
        bool flipped = false;
        unsigned framebuffer = 0;
    };

    // A buffer that batches are written into one after another, each only as many bytes as
    // it has, frame after frame: renewed (orphaned) whenever it is full, so nothing the GPU may
    // still be reading is written over, and then grown to hold two frames like the last.
    struct Stream {
        unsigned buffer = 0;
        std::size_t capacity = 0, used = 0;
        std::size_t frameBytes = 0;  // written this frame
    };

    // `es3`: GLSL ES 3.00 sources with the instanced attributes (a_rect …).
    bool buildProgram(Program& p, const char* vertexSource, const char* fragmentSource,
                      bool textured, bool es3 = false);
    // A batch of RectQuad records, one instance each.
    void drawRects(const DrawBatch& batch);
    // Orphans the stream, at least `least` bytes large; binds it to `target`.
    void renew(Stream& s, unsigned target, std::size_t least);
    // Writes the bytes at the stream's end; returns their offset in the buffer.
    std::size_t write(Stream& s, unsigned target, const void* data, std::size_t bytes);
    void bindElements(unsigned buffer);
    GlTexture& glTextureFor(const Texture2D& texture);
    void applySurface(const Surface& s);
    void forget(std::uint32_t textureId);

    Program textured_, plain_;
    // ES 3 / WebGL 2 only (ids 0 elsewhere): upright quads as instances, whose attributes
    // live in rectArrays_.
    Program rectTextured_, rectPlain_;
    unsigned rectArrays_ = 0;
    Stream vertices_, indices_;
    unsigned quadIndexBuffer_ = 0;
    unsigned boundElements_ = 0;
    std::unordered_map<std::uint32_t, GlTexture> textures_;
    std::vector<Surface> surfaces_;  // [0] the window; render targets pushed above it
    int boundProgram_ = -1;
    int maxTextureSize_ = kDefaultMaxTextureSize;
    bool ready_ = false;
};

}  // namespace bw
