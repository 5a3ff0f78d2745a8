// The render queue and the interface the GPU backends implement.
// Owns: the commands the scene graph submits during a visit (textured quads, triangles, custom
// callbacks, clip regions and render-target passes), their order, the batching a GPU would do,
// and the statistics of the last frame. Does not own: any GPU state; a backend (GLES2, null)
// derives from Renderer and receives ready-made batches through the protected hooks.
//
// Order: within one pass, commands run by ascending global z; equal z keeps visit order. A clip
// region is one entry of its pass (at the place in the queue where it was opened, z 0)
// holding its own sorted commands. Render-target passes run before the frame's scene pass, in
// the order they were begun, so a texture drawn this frame is ready when the scene samples it.
//
// Batching: quads and triangles with the same texture and blend function become one draw call
// (split only when a batch drawn with indices outgrows 16 bits) when they follow each other in the queue,
// or when nothing drawn between them overlaps the later one, so that drawing it earlier cannot
// change the picture (see Runner in Renderer.cpp). On the scene pass, additive (One, One)
// commands are drawn as normal premultiplied blending with vertex alpha 0, the same colours,
// so they batch with normal commands of their texture. A custom command, a clip change
// or a render target ends the batch in progress. Triangle strips that custom commands draw one
// after another with the same texture become one strip, joined by degenerate triangles; a
// quad or triangle command, a clip change or a render target ends it.
//
// Memory: a command is a plain record (state, z and a range of the frame's vertices); quads
// submitted one after another with the same texture, blend and z are one command, their
// vertices written once, where they are drawn from when nothing needs reordering. Upright
// quads of one colour (most sprites) may be written as RectQuad records instead, in an arena
// of their own: a backend that takes records gets a batch of nothing else as records, every
// other batch as vertices, the records among them turned into their four. Textures are
// retained once for each run of commands that draws them, until the frame has run.
//
// Coordinates: vertex positions are world (scene) points with y up. Texture coordinates are
// image space, (0, 0) at the top-left texel and (1, 1) at the bottom-right, for loaded and
// render-target textures alike (a GPU backend keeps its render targets in that orientation).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/Math.h"
#include "engine/Ref.h"

namespace bw {

class Texture2D;

enum class BlendFactor : std::uint8_t {
    Zero,
    One,
    SrcColor,
    OneMinusSrcColor,
    SrcAlpha,
    OneMinusSrcAlpha,
    DstAlpha,
    OneMinusDstAlpha,
    DstColor,
    OneMinusDstColor,
};

struct BlendFunc {
    BlendFactor src = BlendFactor::One;
    BlendFactor dst = BlendFactor::OneMinusSrcAlpha;

    constexpr bool operator==(const BlendFunc&) const = default;

    // Normal blending of premultiplied colours (textures are premultiplied on load).
    static const BlendFunc kPremultiplied;
    // Normal blending of straight-alpha colours.
    static const BlendFunc kStraightAlpha;
    // Additive blending of straight-alpha colours.
    static const BlendFunc kAdditive;
    // Blending off: the source replaces the destination.
    static const BlendFunc kDisable;
};

// A GL blend-factor number as content files write it (1, 770, 771 …); false for a number that
// names no factor.
bool blendFactorFromGL(int value, BlendFactor* out);
// The GL number of a factor (what a GL backend passes to glBlendFunc).
int blendFactorToGL(BlendFactor factor);

// A texture coordinate as the GPU reads it: 16-bit fractions of the image, 0 at the first
// texel's outer edge and 65535 at the last one's. Made from image-space coordinates in [0, 1]
// (outside it they are clamped: every texture here clamps to its edge anyway), to the nearest
// step, 1/65535, a sixteenth of a texel of the largest texture.
struct TexCoord {
    static constexpr float kSteps = 65535.0f;
    std::uint16_t u = 0, v = 0;

    constexpr TexCoord() = default;
    constexpr TexCoord(Vec2 t) : u(step(t.x)), v(step(t.y)) {}
    constexpr Vec2 toVec2() const { return Vec2(u / kSteps, v / kSteps); }
    constexpr bool operator==(const TexCoord&) const = default;

  private:
    static constexpr std::uint16_t step(float f) {
        // NaN counts as 0.
        return static_cast<std::uint16_t>(f > 0 ? (f < 1 ? f * kSteps + 0.5f : kSteps) : 0);
    }
};

// One vertex as a GPU backend uploads it, 16 bytes. Colours are premultiplied by their alpha.
struct Vertex {
    Vec2 position;
    Color4B color;
    TexCoord texCoord;
};
static_assert(sizeof(Vertex) == 16, "the GLES2 backend's attribute layout");

// Corner order of a quad: top-left, bottom-left, top-right, bottom-right (a triangle strip).
struct Quad {
    Vertex tl, bl, tr, br;
};

// An upright quad of one colour in half the bytes of its four vertices, 32: corners (x0, y0)
// at the bottom-left vertex and (x1, y1) at the top-right one, in world points, and the texture
// coordinates of three corners. The fourth is br = bl + tr - tl, exact in 16-bit steps for
// any rectangle of a texture, turned or mirrored (every sprite's picture is one). As vertices
// it is tl (x0, y1), bl (x0, y0), tr (x1, y1), br (x1, y0).
struct RectQuad {
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    Color4B color;
    TexCoord tl, bl, tr;

    TexCoord br() const {
        TexCoord t;
        t.u = static_cast<std::uint16_t>(bl.u + tr.u - tl.u);
        t.v = static_cast<std::uint16_t>(bl.v + tr.v - tl.v);
        return t;
    }
    // The four vertices in Quad corner order.
    void toVertices(Vertex* out) const {
        out[0] = Vertex{Vec2(x0, y1), color, tl};
        out[1] = Vertex{Vec2(x0, y0), color, bl};
        out[2] = Vertex{Vec2(x1, y1), color, tr};
        out[3] = Vertex{Vec2(x1, y0), color, br()};
    }
};
static_assert(sizeof(RectQuad) == 32, "the instanced attribute layout of the GLES2 backend");

// Counts of the last finished frame.
struct RenderStats {
    std::uint64_t commands = 0;   // quads, triangles and custom commands submitted
    std::uint64_t drawCalls = 0;  // batches a GPU backend draws, plus custom draws
    std::uint64_t vertices = 0;   // vertices in those draw calls
    std::uint64_t quads = 0;
    std::uint64_t renderTargets = 0;  // render-target passes run
};

// What a backend draws in one call: an indexed triangle list, or a plain triangle strip.
enum class Primitive : std::uint8_t { Triangles, TriangleStrip };

struct DrawBatch {
    Primitive primitive = Primitive::Triangles;
    const Texture2D* texture = nullptr;  // null: untextured (a white texel)
    BlendFunc blend;
    const Vertex* vertices = nullptr;
    std::size_t vertexCount = 0;
    const std::uint16_t* indices = nullptr;  // Triangles only
    std::size_t indexCount = 0;
    // The indices are every quad's two triangles in Quad corner order, quad q at vertex 4q,
    // the same for every batch of quads: a backend may keep them instead of taking them anew.
    bool quadIndices = false;
    // Only for a backend that takes them (setTakesRectQuads): a batch of upright quads alone
    // comes as these records instead of vertices and indices (then null), vertexCount four a
    // record; such a batch may hold more than 16-bit indices address.
    const RectQuad* rects = nullptr;
    std::size_t rectCount = 0;
};

class Renderer {
  public:
    Renderer();
    virtual ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // --- frame brackets (the Director) ---
    // `viewSize` is the design size the scene pass maps onto the backbuffer.
    void beginFrame(Size viewSize = Size());
    // Sorts, batches and runs everything queued (render-target passes first), then clears the
    // queue and publishes the statistics.
    void endFrame();
    bool isInFrame() const { return inFrame_; }
    const RenderStats& getStats() const { return stats_; }

    // The window's drawing buffer in pixels, as the host sized it (with the viewport it sets):
    // a GPU backend then need not ask the GPU for it every frame. Until a host says it, or
    // after (0, 0), the backend reads the viewport instead.
    void setWindowPixels(int width, int height) {
        windowPixels_[0] = width > 0 && height > 0 ? width : 0;
        windowPixels_[1] = width > 0 && height > 0 ? height : 0;
    }

    // The largest width or height of a texture, in texels, this renderer can draw: the GPU's
    // limit for a GPU backend. Image files larger than this are refused before decoding.
    virtual int getMaxTextureSize() const { return kDefaultMaxTextureSize; }
    // What a renderer without a GPU answers; phone and browser GPUs in use take at least this.
    static constexpr int kDefaultMaxTextureSize = 4096;

    // --- submission (nodes, during a visit) ---
    void addQuads(const Texture2D* texture, BlendFunc blend, const Quad* quads, std::size_t count,
                  float globalZ);
    void addQuad(const Texture2D* texture, BlendFunc blend, const Quad& quad, float globalZ) {
        addQuads(texture, blend, &quad, 1, globalZ);
    }
    // One quad written in place: room for its four vertices in Quad corner order, which the
    // caller fills before it submits anything else (null when nothing may be queued).
    Vertex* addQuadVertices(const Texture2D* texture, BlendFunc blend, float globalZ) {
        // The run of quads queued last goes on while nothing else is queued and the arena
        // has room: the quad only lengthens it.
        if (runCount_ && !runRects_ && texture == runTexture_ && blend == runBlend_ &&
            globalZ == runZ_ && usedVertices_ + 4 <= vertices_.size()) {
            *runCount_ += 4;
            ++submitted_.commands;
            ++submitted_.quads;
            Vertex* out = vertices_.data() + usedVertices_;
            usedVertices_ += 4;
            return out;
        }
        return appendQuads(texture, blend, 1, globalZ);
    }
    // An upright quad of one colour written in place (see RectQuad), which the caller fills
    // before it submits anything else (null when nothing may be queued). It draws as the four
    // vertices it stands for would, in the same place in the queue.
    RectQuad* addRectQuad(const Texture2D* texture, BlendFunc blend, float globalZ) {
        if (runCount_ && runRects_ && texture == runTexture_ && blend == runBlend_ &&
            globalZ == runZ_ && usedRects_ < rects_.size()) {
            *runCount_ += 4;
            ++submitted_.commands;
            ++submitted_.quads;
            return rects_.data() + usedRects_++;
        }
        return appendRects(texture, blend, globalZ);
    }
    // Quads written in place, for nodes that make many a frame: beginQuads opens a command of
    // the texture and blend and returns room for up to `maxCount` quads, four vertices each in
    // Quad corner order (null when nothing may be queued); endQuads closes it with the number
    // written (0 queues nothing). Nothing else may be submitted in between.
    Vertex* beginQuads(const Texture2D* texture, BlendFunc blend, std::size_t maxCount,
                       float globalZ);
    void endQuads(std::size_t count);
    // Indices refer to `vertices`; three per triangle.
    void addTriangles(const Texture2D* texture, BlendFunc blend, const Vertex* vertices,
                      std::size_t vertexCount, const std::uint16_t* indices, std::size_t indexCount,
                      float globalZ);
    // A triangle strip queued as triangles, so it batches like any mesh: positions are
    // transformed by `transform`, texcoords are image space, the colour is opaque white.
    void addTriangleStrip(const Texture2D* texture, BlendFunc blend, const Vec2* positions,
                          const Vec2* texcoords, std::size_t count,
                          const AffineTransform& transform, float globalZ);
    // `render` runs when the queue is executed, with this renderer and the transform given here
    // (usually the node's node-to-world transform). It draws with drawTriangleStrip. Whatever
    // the callback captures must live until the end of the frame.
    using CustomCallback = std::function<void(Renderer&, const AffineTransform&)>;
    void addCustom(float globalZ, const AffineTransform& transform, CustomCallback render);

    // Restricts the commands submitted until popClip to a rectangle in world coordinates.
    // Nested clips intersect.
    virtual void pushClip(const Rect& worldRect);
    virtual void popClip();

    // Everything submitted until endRenderTarget draws into `target` (retained until it has
    // run), whose lower-left corner is world (0, 0). With `clear`, the target is cleared first.
    void beginRenderTarget(Texture2D* target, const Color4F* clear);
    void endRenderTarget();
    bool isInRenderTarget() const;

    // --- immediate drawing (inside a custom command's callback) ---
    // Draws `count` vertices as one triangle strip: positions are transformed by `transform`,
    // texcoords are image space, the colour is opaque white, the blend premultiplied normal.
    // While the queue runs, the strip joins the strip drawn just before with the same texture.
    void drawTriangleStrip(const Texture2D* texture, const Vec2* positions, const Vec2* texcoords,
                           std::size_t count, const AffineTransform& transform);

  protected:
    // What setWindowPixels was told; {0, 0} when nothing.
    const int* windowPixels() const { return windowPixels_; }
    // Whether drawBatch takes batches of upright quads as RectQuad records (DrawBatch::rects);
    // otherwise every batch comes as vertices. Off by default.
    void setTakesRectQuads(bool takes) { takesRects_ = takes; }

    // --- backend hooks, called while endFrame runs the queue ---
    virtual void onBeginFrame(Size viewSize) { (void)viewSize; }
    virtual void onEndFrame() {}
    virtual void drawBatch(const DrawBatch& batch) { (void)batch; }
    // Null: no clipping.
    virtual void setScissor(const Rect* worldRect) { (void)worldRect; }
    // The target's size is its pixel size; `clear` is null when the target keeps its content.
    virtual void beginTarget(const Texture2D& target, const Color4F* clear) {
        (void)target;
        (void)clear;
    }
    virtual void endTarget() {}

  private:
    int windowPixels_[2] = {0, 0};
    bool takesRects_ = false;

    enum class CommandKind : std::uint8_t { Mesh, Custom, Clip };
    struct Command;
    struct CustomEntry;
    struct ClipEntry;
    struct Pass;
    struct Runner;

    Pass& currentPass();
    std::vector<Command>& currentList();
    // A new command at the end of the open list; null (and logged) while the queue runs.
    Command* newCommand(CommandKind kind, float z);
    // A mesh command whose vertices and indices the caller appends next (its ranges are set);
    // null, and logged naming `what`, when it has more vertices than a draw call takes.
    Command* newMesh(const Texture2D* texture, BlendFunc blend, std::size_t vertexCount,
                     std::size_t indexCount, float globalZ, const char* what);
    // Room for `count` quads at the end of the frame's vertices, queued as quads of the
    // texture and blend: the open list's last command grows when it is quads of the same
    // state and z whose vertices end where these begin, else a new one is queued. Null while
    // the queue runs.
    Vertex* appendQuads(const Texture2D* texture, BlendFunc blend, std::size_t count,
                        float globalZ);
    // The same for one RectQuad, at the end of the frame's records.
    RectQuad* appendRects(const Texture2D* texture, BlendFunc blend, float globalZ);
    // What the two have in common: `count` quads at `start` (a vertex, or a record when
    // `rects`) lengthen the list's last command when they continue it, else open one, and
    // become the run that addQuadVertices and addRectQuad lengthen. False when nothing may be
    // queued.
    bool queueQuads(const Texture2D* texture, BlendFunc blend, float globalZ, bool rects,
                    std::size_t start, std::size_t count);
    // Keeps the texture alive until the frame has run (once for a run of the same texture).
    void retain(const Texture2D* texture);
    void runPass(Pass& pass, Runner& runner);
    void runList(std::vector<Command>& list, Runner& runner);
    void flushBatch(Runner& runner);
    void flushStrip(Runner& runner);
    void flushMesh(Runner& runner);
    // One indexed draw call of the vertices (none when there are none), counted.
    void drawIndexed(const Texture2D* texture, BlendFunc blend, const Vertex* vertices,
                     std::size_t vertexCount, const std::uint16_t* indices, std::size_t indexCount,
                     bool quadIndices, const RectQuad* rects = nullptr);
    void addToBatch(const Command& command, Runner& runner);
    // Vertices [start, start + count) of a command (for records: `start` is a record, `count`
    // four a record), added to the open batch `join` (or a new one when `join` is the open
    // count); quads when the command is.
    void addSpan(const Command& command, std::size_t start, std::size_t count, std::size_t join,
                 Runner& runner);
    // The open batch the vertices [start, start + count) may join (the latest of the state,
    // when nothing of a later batch lies under them), or the open count for a new one.
    std::size_t joinableBatch(const Texture2D* texture, BlendFunc blend, std::size_t start,
                              std::size_t count, bool rects, Runner& runner);

    // This frame's vertices are the first usedVertices_ of the arena.
    Vertex* appendVertices(std::size_t count);
    std::vector<Vertex> vertices_;
    std::size_t usedVertices_ = 0;
    std::vector<std::uint16_t> indices_;
    // This frame's upright quads are the first usedRects_ records.
    std::vector<RectQuad> rects_;
    std::size_t usedRects_ = 0;
    Command* openQuads_ = nullptr;  // between beginQuads and endQuads
    // The vertex count of the run of quads queued last, and its state, while nothing else has
    // been queued since (see addQuadVertices); null once anything else is.
    std::uint32_t* runCount_ = nullptr;
    bool runRects_ = false;  // the run is of RectQuad records
    const Texture2D* runTexture_ = nullptr;
    BlendFunc runBlend_;
    float runZ_ = 0;
    // passes_[0] is the scene; the others are render targets in the order they were begun.
    std::vector<Pass> passes_;
    // Where submissions go: the innermost open pass and, inside it, the open clip lists.
    std::vector<std::size_t> passStack_;
    // The callbacks of this frame's custom commands and the clips' lists, by the commands'
    // `extra`; the clip entries past clipsUsed_ keep their memory for later frames.
    std::vector<CustomEntry> customs_;
    std::vector<std::unique_ptr<ClipEntry>> clips_;
    std::size_t clipsUsed_ = 0;
    // The textures this frame's commands draw, each retained once a run of commands.
    std::vector<RefPtr<Texture2D>> retained_;
    const Texture2D* lastRetained_ = nullptr;
    Size viewSize_;
    bool inFrame_ = false;
    bool running_ = false;
    RenderStats submitted_;  // commands and quads queued this frame
    RenderStats counting_;
    RenderStats stats_;
    std::vector<Vertex> stripScratch_;
    // The order of each list being run, one slice per level of open clips (see runList).
    struct SortKey {
        float z;
        std::uint32_t index;
    };
    std::vector<SortKey> order_;
    Runner* runner_ = nullptr;  // while endFrame runs the queue
    // The execution state, kept from frame to frame so its buffers keep their memory.
    std::unique_ptr<Runner> runnerState_;
};

}  // namespace bw
