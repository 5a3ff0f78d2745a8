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
    // The surface a projection was made for; a program's is uploaded when it is drawn with
    // after the surface changed.
    struct Projection {
        float worldWidth = 0, worldHeight = 0;
        bool flipped = false;
        bool operator==(const Projection&) const = default;
    };
    struct Program {
        unsigned id = 0;
        int position = -1, color = -1, texCoord = -1;
        int projection = -1;
        Projection uploaded;  // worldWidth 0: none yet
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
        std::size_t frameBytes = 0;      // written this frame
        std::size_t lastFrameBytes = 0;  // written the frame before
    };

    // `es3`: GLSL ES 3.00 sources with the instanced attributes (a_rect …).
    bool buildProgram(Program& p, const char* vertexSource, const char* fragmentSource,
                      bool textured, bool es3 = false);
    // A batch of RectQuad records, one instance each.
    void drawRects(const DrawBatch& batch);
    // Orphans the stream (bound to `target`), at least `least` bytes large.
    void renew(Stream& s, unsigned target, std::size_t least);
    // Binds the stream to `target` and writes the bytes at its end; returns their offset in
    // the buffer.
    std::size_t write(Stream& s, unsigned target, const void* data, std::size_t bytes);
    void bindElements(unsigned buffer);
    void bindArrayBuffer(unsigned buffer);
    // Binds the program, its projection the current surface's; then the texture and blend.
    void useProgram(Program& p);
    void bindTexture(unsigned texture);
    void blendFunc(unsigned src, unsigned dst);
    void bindVertexArray(unsigned array);
    // The default vertex array's attribute 2 (texture coordinates) on or off.
    void enableTexCoords(bool on);
    void setScissorTest(bool on);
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
    std::unordered_map<std::uint32_t, GlTexture> textures_;
    std::vector<Surface> surfaces_;  // [0] the window; render targets pushed above it
    // What this renderer last told GL, kept from frame to frame: only changes are sent (in a
    // browser every call crosses into the browser's GL layer). The host owns the viewport and
    // the clear colour and nothing else of the context's state changes behind our back.
    // `~0u`: not known yet.
    Projection projection_;  // the current surface's
    unsigned boundProgram_ = ~0u;
    unsigned boundTexture_ = ~0u;
    unsigned boundArray_ = ~0u, boundElements_ = ~0u;
    unsigned boundVertexArray_ = ~0u;
    unsigned boundFramebuffer_ = ~0u;
    unsigned blendSrc_ = ~0u, blendDst_ = ~0u;
    int texCoordsOn_ = -1, scissorOn_ = -1;
    bool fixedStateSet_ = false;  // depth, culling, blending, the texture unit
    int maxTextureSize_ = kDefaultMaxTextureSize;
    bool ready_ = false;
};

}  // namespace bw
