#include "engine/Renderer.h"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <memory>
#include <type_traits>
#include <utility>

#include "engine/Log.h"
#include "engine/Texture2D.h"

namespace bw {

const BlendFunc BlendFunc::kPremultiplied{BlendFactor::One, BlendFactor::OneMinusSrcAlpha};
const BlendFunc BlendFunc::kStraightAlpha{BlendFactor::SrcAlpha, BlendFactor::OneMinusSrcAlpha};
const BlendFunc BlendFunc::kAdditive{BlendFactor::SrcAlpha, BlendFactor::One};
const BlendFunc BlendFunc::kDisable{BlendFactor::One, BlendFactor::Zero};

namespace {
// Each factor with the GL number content files and GL backends use for it.
struct GLFactor {
    BlendFactor factor;
    int gl;
};
constexpr GLFactor kGLFactors[] = {
    {BlendFactor::Zero, 0},          {BlendFactor::One, 1},
    {BlendFactor::SrcColor, 0x0300}, {BlendFactor::OneMinusSrcColor, 0x0301},
    {BlendFactor::SrcAlpha, 0x0302}, {BlendFactor::OneMinusSrcAlpha, 0x0303},
    {BlendFactor::DstAlpha, 0x0304}, {BlendFactor::OneMinusDstAlpha, 0x0305},
    {BlendFactor::DstColor, 0x0306}, {BlendFactor::OneMinusDstColor, 0x0307},
};
}  // namespace

bool blendFactorFromGL(int value, BlendFactor* out) {
    for (const GLFactor& f : kGLFactors) {
        if (f.gl != value) continue;
        if (out) *out = f.factor;
        return true;
    }
    return false;
}

int blendFactorToGL(BlendFactor factor) {
    for (const GLFactor& f : kGLFactors)
        if (f.factor == factor) return f.gl;
    return 1;
}

namespace {
// Additive blending of premultiplied colours.
constexpr BlendFunc kAdditivePremultiplied{BlendFactor::One, BlendFactor::One};
// The two triangles of a quad, by corner (top-left, bottom-left, top-right, bottom-right).
constexpr std::uint16_t kQuadIndices[6] = {0, 1, 2, 3, 2, 1};
// 16-bit indices address this many vertices in one batch.
constexpr std::size_t kMaxBatchVertices = 65535;

// The indices of every quad a batch can hold, quad q's vertices starting at 4q: a batch copies
// the slice of its quads instead of writing them one by one.
const std::vector<std::uint16_t>& quadIndexTable() {
    static const std::vector<std::uint16_t> table = [] {
        std::vector<std::uint16_t> t;
        t.reserve(kMaxBatchVertices / 4 * 6);
        for (std::size_t q = 0; q < kMaxBatchVertices / 4; ++q)
            for (std::uint16_t k : kQuadIndices) t.push_back(static_cast<std::uint16_t>(q * 4 + k));
        return t;
    }();
    return table;
}

Rect intersect(const Rect& a, const Rect& b) {
    const float x0 = std::max(a.getMinX(), b.getMinX());
    const float y0 = std::max(a.getMinY(), b.getMinY());
    const float x1 = std::min(a.getMaxX(), b.getMaxX());
    const float y1 = std::min(a.getMaxY(), b.getMaxY());
    return Rect(x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0));
}
}  // namespace

struct Renderer::Command {
    using Kind = CommandKind;
    float z = 0;
    Kind kind = Kind::Mesh;
    BlendFunc blend;
    bool quads = false;  // a mesh of quads: its indices are implied (see kQuadIndices)
    // Quads as RectQuad records: vertexStart is the first record in rects_, vertexCount four
    // a record (the vertices they stand for).
    bool rects = false;
    const Texture2D* texture = nullptr;  // retained in retained_ until the frame has run
    // Mesh: a range of the frame's vertex arena, and of its index arena for triangles
    // (indices relative to vertexStart).
    std::uint32_t vertexStart = 0, vertexCount = 0;
    std::uint32_t indexStart = 0, indexCount = 0;
    // Custom: its entry in customs_; Clip: its entry in clips_.
    std::uint32_t extra = 0;
};

struct Renderer::CustomEntry {
    AffineTransform transform;
    CustomCallback callback;
};

struct Renderer::ClipEntry {
    Rect rect;
    std::vector<Command> list;
};

struct Renderer::Pass {
    RefPtr<Texture2D> target;  // null for the scene pass
    bool clear = false;
    Color4F clearColor;
    std::vector<Command> list;
    // Open lists: list first, then the list of each open clip.
    std::vector<std::vector<Command>*> open;
};

namespace {
// An axis-aligned box of world points; boxes that only touch count as overlapping.
struct Box {
    float x0, y0, x1, y1;
    bool overlaps(const Box& o) const {
        return x0 <= o.x1 && o.x0 <= x1 && y0 <= o.y1 && o.y0 <= y1;
    }
    void add(const Box& o) {
        x0 = std::min(x0, o.x0);
        y0 = std::min(y0, o.y0);
        x1 = std::max(x1, o.x1);
        y1 = std::max(y1, o.y1);
    }
};

// The bounds of `count` vertices (at least one).
Box boxOf(const Vertex* v, std::size_t count) {
    Box box{v[0].position.x, v[0].position.y, v[0].position.x, v[0].position.y};
    for (std::size_t i = 1; i < count; ++i) {
        const Vec2 p = v[i].position;
        box.x0 = std::min(box.x0, p.x);
        box.y0 = std::min(box.y0, p.y);
        box.x1 = std::max(box.x1, p.x);
        box.y1 = std::max(box.y1, p.y);
    }
    return box;
}

// The bounds of `count` upright quads (at least one).
Box boxOf(const RectQuad* r, std::size_t count) {
    Box box{std::min(r[0].x0, r[0].x1), std::min(r[0].y0, r[0].y1), std::max(r[0].x0, r[0].x1),
            std::max(r[0].y0, r[0].y1)};
    for (std::size_t i = 1; i < count; ++i) {
        box.x0 = std::min({box.x0, r[i].x0, r[i].x1});
        box.y0 = std::min({box.y0, r[i].y0, r[i].y1});
        box.x1 = std::max({box.x1, r[i].x0, r[i].x1});
        box.y1 = std::max({box.y1, r[i].y0, r[i].y1});
    }
    return box;
}

// A range of the frame's vertices, or of its RectQuad records: `count` is in vertices either
// way (four a record), `start` in the arena's own units.
struct Span {
    std::uint32_t start = 0, count = 0;
    bool rects = false;
};

// Batches gathered at once; more flush the oldest ones first.
constexpr std::size_t kMaxOpenBatches = 32;
// A batch with more commands than this is not searched command by command: whatever its
// bounds overlap is taken to overlap it.
constexpr std::size_t kMaxBoxesSearched = 256;
}  // namespace

// Execution state of one endFrame: the batches being gathered and the clip in force.
//
// Mesh commands are gathered into open batches, one per texture and blend in use. A command
// joins the latest open batch of its state unless it overlaps a command of a batch opened after
// that one: drawing it earlier than those could then change what is seen. Otherwise it opens
// a new batch at the end. Batches are drawn in the order they were opened, so every pair of
// overlapping commands is drawn in queue order, and commands that do not overlap anything in
// between share a draw call even when other textures come between them in the queue.
struct Renderer::Runner {
    struct Batch {
        const Texture2D* texture = nullptr;
        BlendFunc blend;
        // The batch's vertexCount vertices are its spans of the frame's vertex arena (or of its
        // upright quads), one after the other. Spans of one arena that follow each other in it
        // are drawn from it as they lie; others are gathered into `vertices` (or `rects`, when
        // the backend takes records and the batch is nothing else) when the batch is drawn. A batch of quads
        // only draws with the table of quad indices; once anything else joins, its indices are
        // the first indexCount of `indices`. Both vectors keep their memory from batch to batch
        // and are never cleared.
        std::vector<Vertex> vertices;
        std::vector<RectQuad> rects;
        std::vector<std::uint16_t> indices;
        std::size_t vertexCount = 0, indexCount = 0;
        bool onlyQuads = true;
        bool onlyRects = true, anyRects = false;  // of its spans
        std::size_t arenaEnd = 0;  // where the last span ends in its arena
        bool inOnePiece = true;    // every span starts where the one before ends, in one arena
        // Each span (start and count) in the arena; their boxes and the batch's bounds are
        // worked out only when a later command asks whether it may be drawn before this batch.
        std::vector<Span> spans;
        std::vector<Box> boxes;  // of the first boxes.size() spans
        Box bounds{};

        template <class T>
        static T* grow(std::vector<T>& arena, std::size_t& used, std::size_t count) {
            const std::size_t at = used;
            if (arena.size() < at + count) arena.resize(std::max(at + count, arena.size() * 2));
            used = at + count;
            return arena.data() + at;
        }

        void boxAll(const Vertex* arena, const RectQuad* records) {
            for (std::size_t i = boxes.size(); i < spans.size(); ++i) {
                const Span& s = spans[i];
                const Box box = s.rects ? boxOf(records + s.start, s.count / 4)
                                        : boxOf(arena + s.start, s.count);
                if (i == 0) {
                    bounds = box;
                } else {
                    bounds.add(box);
                }
                boxes.push_back(box);
            }
        }
    };
    std::vector<Batch> open;  // the first openCount are in use; the rest keep their memory
    std::size_t openCount = 0;
    std::vector<Rect> clips;
    // Drawing the scene, whose destination alpha nothing reads (see addToBatch).
    bool scenePass = false;
    // The strip being gathered from custom commands' drawTriangleStrip calls.
    const Texture2D* stripTexture = nullptr;
    std::vector<Vertex> strip;
};

Renderer::Renderer() {
    passes_.emplace_back();
    passes_[0].open.push_back(&passes_[0].list);
    passStack_.push_back(0);
}

Renderer::~Renderer() = default;

Renderer::Pass& Renderer::currentPass() {
    return passes_[passStack_.back()];
}

std::vector<Renderer::Command>& Renderer::currentList() {
    return *currentPass().open.back();
}

Renderer::Command* Renderer::newCommand(CommandKind kind, float z) {
    assert(!openQuads_ && "a command submitted between beginQuads and endQuads");
    runCount_ = nullptr;
    if (running_) {
        // A custom callback draws with drawTriangleStrip; queueing from it would change the
        // lists being walked.
        logMessage(">>> renderer: a command submitted while the queue runs is dropped");
        return nullptr;
    }
    Command& c = currentList().emplace_back();
    c.kind = kind;
    c.z = z;
    return &c;
}

void Renderer::retain(const Texture2D* texture) {
    if (!texture || texture == lastRetained_) return;
    // Retaining is bookkeeping, not a change to the texture.
    retained_.emplace_back(const_cast<Texture2D*>(texture));
    lastRetained_ = texture;
}

void Renderer::beginFrame(Size viewSize) {
    viewSize_ = viewSize;
    inFrame_ = true;
}

// --- submission ------------------------------------------------------------------------------

bool Renderer::queueQuads(const Texture2D* texture, BlendFunc blend, float globalZ, bool rects,
                          std::size_t start, std::size_t count) {
    assert(!openQuads_ && "a command submitted between beginQuads and endQuads");
    if (running_) {
        logMessage(">>> renderer: a command submitted while the queue runs is dropped");
        return false;
    }
    std::vector<Command>& list = currentList();
    ++submitted_.commands;
    submitted_.quads += count;
    runTexture_ = texture;
    runBlend_ = blend;
    runZ_ = globalZ;
    runRects_ = rects;
    const auto vertexCount = static_cast<std::uint32_t>(count * 4);
    if (!list.empty()) {
        Command& last = list.back();
        // Where the last command's vertices (or records) end.
        const std::size_t end = last.vertexStart + (rects ? last.vertexCount / 4 : last.vertexCount);
        if (last.kind == Command::Kind::Mesh && last.quads && last.rects == rects &&
            last.texture == texture && last.blend == blend && last.z == globalZ && end == start) {
            last.vertexCount += vertexCount;
            runCount_ = &last.vertexCount;
            return true;
        }
    }
    Command& c = list.emplace_back();
    runCount_ = &c.vertexCount;
    c.kind = Command::Kind::Mesh;
    c.z = globalZ;
    c.quads = true;
    c.rects = rects;
    c.texture = texture;
    c.blend = blend;
    c.vertexStart = static_cast<std::uint32_t>(start);
    c.vertexCount = vertexCount;
    retain(texture);
    return true;
}

Vertex* Renderer::appendQuads(const Texture2D* texture, BlendFunc blend, std::size_t count,
                              float globalZ) {
    if (count == 0 || !queueQuads(texture, blend, globalZ, false, usedVertices_, count))
        return nullptr;
    return appendVertices(count * 4);
}

RectQuad* Renderer::appendRects(const Texture2D* texture, BlendFunc blend, float globalZ) {
    if (!queueQuads(texture, blend, globalZ, true, usedRects_, 1)) return nullptr;
    // Grown, never shrunk, like the vertices.
    if (usedRects_ == rects_.size()) rects_.resize(std::max<std::size_t>(64, rects_.size() * 2));
    return rects_.data() + usedRects_++;
}

void Renderer::addQuads(const Texture2D* texture, BlendFunc blend, const Quad* quads,
                        std::size_t count, float globalZ) {
    if (!quads || count == 0) return;
    Vertex* out = appendQuads(texture, blend, count, globalZ);
    if (!out) return;
    for (std::size_t i = 0; i < count; ++i, out += 4) {
        const Quad& q = quads[i];
        out[0] = q.tl;
        out[1] = q.bl;
        out[2] = q.tr;
        out[3] = q.br;
    }
}

Vertex* Renderer::appendVertices(std::size_t count) {
    const std::size_t at = usedVertices_;
    // Grown, never shrunk: from the first busy frame on, nothing is allocated or cleared here.
    if (vertices_.size() < at + count) vertices_.resize(std::max(at + count, vertices_.size() * 2));
    usedVertices_ = at + count;
    return vertices_.data() + at;
}

Vertex* Renderer::beginQuads(const Texture2D* texture, BlendFunc blend, std::size_t maxCount,
                             float globalZ) {
    assert(!openQuads_ && "beginQuads without endQuads");
    if (maxCount == 0) return nullptr;
    Command* c = newCommand(Command::Kind::Mesh, globalZ);
    if (!c) return nullptr;
    c->quads = true;
    c->texture = texture;
    c->blend = blend;
    c->vertexStart = static_cast<std::uint32_t>(usedVertices_);
    openQuads_ = c;
    return appendVertices(maxCount * 4);
}

void Renderer::endQuads(std::size_t count) {
    Command* c = openQuads_;
    if (!c) return;
    openQuads_ = nullptr;
    const std::size_t room = (usedVertices_ - c->vertexStart) / 4;
    if (count > room) count = room;
    usedVertices_ = c->vertexStart + count * 4;
    if (count == 0) {
        // Still the last command of the open list: nothing was queued after it.
        currentList().pop_back();
        return;
    }
    c->vertexCount = static_cast<std::uint32_t>(count * 4);
    ++submitted_.commands;
    submitted_.quads += count;
    retain(c->texture);
}

Renderer::Command* Renderer::newMesh(const Texture2D* texture, BlendFunc blend,
                                     std::size_t vertexCount, std::size_t indexCount, float globalZ,
                                     const char* what) {
    if (vertexCount > kMaxBatchVertices) {
        logMessage(">>> renderer: a %s of %zu vertices is over the %zu a draw call takes", what,
                   vertexCount, kMaxBatchVertices);
        return nullptr;
    }
    Command* c = newCommand(Command::Kind::Mesh, globalZ);
    if (!c) return nullptr;
    c->texture = texture;
    c->blend = blend;
    c->vertexStart = static_cast<std::uint32_t>(usedVertices_);
    c->vertexCount = static_cast<std::uint32_t>(vertexCount);
    c->indexStart = static_cast<std::uint32_t>(indices_.size());
    c->indexCount = static_cast<std::uint32_t>(indexCount);
    ++submitted_.commands;
    retain(texture);
    return c;
}

void Renderer::addTriangles(const Texture2D* texture, BlendFunc blend, const Vertex* vertices,
                            std::size_t vertexCount, const std::uint16_t* indices,
                            std::size_t indexCount, float globalZ) {
    if (!vertices || !indices || vertexCount == 0 || indexCount < 3) return;
    Command* c = newMesh(texture, blend, vertexCount, indexCount - indexCount % 3, globalZ, "mesh");
    if (!c) return;
    std::copy(vertices, vertices + vertexCount, appendVertices(vertexCount));
    for (std::size_t i = 0; i < c->indexCount; ++i) {
        // An index past the mesh would read another command's vertices: clamp it to the mesh.
        indices_.push_back(indices[i] < vertexCount ? indices[i] : 0);
    }
}

void Renderer::addTriangleStrip(const Texture2D* texture, BlendFunc blend, const Vec2* positions,
                                const Vec2* texcoords, std::size_t count,
                                const AffineTransform& transform, float globalZ) {
    if (!positions || !texcoords || count < 3) return;
    if (!newMesh(texture, blend, count, (count - 2) * 3, globalZ, "strip")) return;
    Vertex* out = appendVertices(count);
    for (std::size_t i = 0; i < count; ++i)
        out[i] = Vertex{transform.apply(positions[i]), Color4B(255, 255, 255, 255), texcoords[i]};
    // Triangle i is vertices i, i + 1, i + 2, as a strip draws them.
    for (std::size_t i = 0; i + 2 < count; ++i) {
        const auto v = static_cast<std::uint16_t>(i);
        indices_.insert(indices_.end(),
                        {v, static_cast<std::uint16_t>(v + 1), static_cast<std::uint16_t>(v + 2)});
    }
}

void Renderer::addCustom(float globalZ, const AffineTransform& transform, CustomCallback render) {
    if (!render) return;
    Command* command = newCommand(Command::Kind::Custom, globalZ);
    if (!command) return;
    command->extra = static_cast<std::uint32_t>(customs_.size());
    customs_.push_back(CustomEntry{transform, std::move(render)});
    ++submitted_.commands;
}

void Renderer::pushClip(const Rect& worldRect) {
    if (running_) return;
    runCount_ = nullptr;
    if (clipsUsed_ == clips_.size()) clips_.push_back(std::make_unique<ClipEntry>());
    ClipEntry& entry = *clips_[clipsUsed_];
    entry.rect = worldRect;
    entry.list.clear();
    Command& c = currentList().emplace_back();
    c.kind = Command::Kind::Clip;
    c.extra = static_cast<std::uint32_t>(clipsUsed_++);
    // The entry stays put while clips_ grows: the open list points into it.
    currentPass().open.push_back(&entry.list);
}

void Renderer::popClip() {
    if (running_) return;
    runCount_ = nullptr;
    auto& open = currentPass().open;
    assert(open.size() > 1 && "popClip without pushClip");
    if (open.size() > 1) open.pop_back();
}

void Renderer::beginRenderTarget(Texture2D* target, const Color4F* clear) {
    if (!target || running_) return;
    runCount_ = nullptr;
    // The scene pass may grow while a target is open; the open-list pointers of each pass
    // point into its own lists, which stay put because the pass is reached by index.
    Pass pass;
    pass.target = target;
    pass.clear = clear != nullptr;
    if (clear) pass.clearColor = *clear;
    passes_.push_back(std::move(pass));
    Pass& added = passes_.back();
    added.open.assign(1, &added.list);
    // Moving the vector of passes moved every Pass; re-point each one's bottom list.
    for (Pass& p : passes_) {
        if (!p.open.empty()) p.open[0] = &p.list;
    }
    passStack_.push_back(passes_.size() - 1);
}

void Renderer::endRenderTarget() {
    if (running_) return;
    runCount_ = nullptr;
    assert(passStack_.size() > 1 && "endRenderTarget without beginRenderTarget");
    if (passStack_.size() <= 1) return;
    Pass& pass = currentPass();
    // A clip left open inside the target ends with it.
    pass.open.resize(1);
    passStack_.pop_back();
}

bool Renderer::isInRenderTarget() const {
    return passStack_.size() > 1;
}

// --- execution -------------------------------------------------------------------------------

void Renderer::endFrame() {
    inFrame_ = false;
    if (running_) return;
    runCount_ = nullptr;
    // Targets and clips left open are closed so their commands still run.
    while (passStack_.size() > 1) endRenderTarget();
    passes_[0].open.resize(1);
    running_ = true;
    counting_ = RenderStats{};
    counting_.commands = submitted_.commands;
    counting_.quads = submitted_.quads;
    if (!runnerState_) runnerState_ = std::make_unique<Runner>();
    Runner& runner = *runnerState_;
    runner.openCount = 0;
    runner_ = &runner;

    onBeginFrame(viewSize_);
    for (std::size_t i = 1; i < passes_.size(); ++i) {
        Pass& pass = passes_[i];
        ++counting_.renderTargets;
        beginTarget(*pass.target, pass.clear ? &pass.clearColor : nullptr);
        runPass(pass, runner);
        endTarget();
    }
    runPass(passes_[0], runner);
    runner_ = nullptr;
    onEndFrame();

    // The frame has run: its callbacks and textures are let go, its lists emptied (keeping
    // their memory).
    passes_.resize(1);
    passes_[0].list.clear();
    passes_[0].open.assign(1, &passes_[0].list);
    passStack_.assign(1, 0);
    customs_.clear();
    clipsUsed_ = 0;
    retained_.clear();
    lastRetained_ = nullptr;
    usedVertices_ = 0;  // the arena keeps its memory (and contents) for the next frame
    usedRects_ = 0;
    indices_.clear();
    submitted_ = RenderStats{};
    running_ = false;
    stats_ = counting_;
}

void Renderer::runPass(Pass& pass, Runner& runner) {
    runner.scenePass = !pass.target;
    runner.clips.clear();
    setScissor(nullptr);
    runList(pass.list, runner);
    flushBatch(runner);
}

void Renderer::runList(std::vector<Command>& list, Runner& runner) {
    // The sort moves small keys, which keep the same order (z, then submission). A clip's list
    // appends its own slice after this one and removes it when done.
    const std::size_t from = order_.size();
    for (std::size_t i = 0; i < list.size(); ++i)
        order_.push_back(SortKey{list[i].z, static_cast<std::uint32_t>(i)});
    const auto byZ = [](const SortKey& a, const SortKey& b) { return a.z < b.z; };
    const auto first = order_.begin() + static_cast<std::ptrdiff_t>(from);
    // Usually everything is at z 0, in submission order already.
    if (!std::is_sorted(first, order_.end(), byZ)) std::stable_sort(first, order_.end(), byZ);
    for (std::size_t k = from; k < from + list.size(); ++k) {
        const Command& c = list[order_[k].index];
        switch (c.kind) {
            case Command::Kind::Mesh:
                flushStrip(runner);
                addToBatch(c, runner);
                break;
            case Command::Kind::Custom: {
                // A strip in progress stays open: the callback's strip may continue it.
                flushMesh(runner);
                CustomEntry& custom = customs_[c.extra];
                custom.callback(*this, custom.transform);
                break;
            }
            case Command::Kind::Clip: {
                flushBatch(runner);
                ClipEntry& entry = *clips_[c.extra];
                const Rect rect =
                    runner.clips.empty() ? entry.rect : intersect(runner.clips.back(), entry.rect);
                runner.clips.push_back(rect);
                setScissor(&runner.clips.back());
                runList(entry.list, runner);
                flushBatch(runner);
                runner.clips.pop_back();
                setScissor(runner.clips.empty() ? nullptr : &runner.clips.back());
                break;
            }
        }
    }
    order_.resize(from);
}

void Renderer::flushStrip(Runner& runner) {
    if (runner.strip.empty()) return;
    DrawBatch batch;
    batch.primitive = Primitive::TriangleStrip;
    batch.texture = runner.stripTexture;
    batch.blend = BlendFunc::kPremultiplied;
    batch.vertices = runner.strip.data();
    batch.vertexCount = runner.strip.size();
    ++counting_.drawCalls;
    counting_.vertices += batch.vertexCount;
    drawBatch(batch);
    runner.strip.clear();
    runner.stripTexture = nullptr;
}

void Renderer::flushBatch(Runner& runner) {
    flushStrip(runner);
    flushMesh(runner);
}

std::size_t Renderer::joinableBatch(const Texture2D* texture, BlendFunc blend, std::size_t start,
                                    std::size_t count, bool rects, Runner& runner) {
    std::size_t join = runner.openCount;
    for (std::size_t k = runner.openCount; k-- > 0;) {
        const Runner::Batch& b = runner.open[k];
        if (b.texture == texture && b.blend == blend) {
            join = k;
            break;
        }
    }
    if (join + 1 >= runner.openCount) return join;
    // Joining a batch opened before others: nothing of theirs may lie under the vertices.
    const Box box =
        rects ? boxOf(rects_.data() + start, count / 4) : boxOf(vertices_.data() + start, count);
    for (std::size_t k = join + 1; k < runner.openCount; ++k) {
        Runner::Batch& later = runner.open[k];
        later.boxAll(vertices_.data(), rects_.data());
        if (!later.bounds.overlaps(box)) continue;
        const bool blocked = later.boxes.size() > kMaxBoxesSearched ||
                             std::any_of(later.boxes.begin(), later.boxes.end(),
                                         [&box](const Box& other) { return other.overlaps(box); });
        if (blocked) return runner.openCount;
    }
    return join;
}

void Renderer::addToBatch(const Command& c, Runner& runner) {
    // Colours are premultiplied, so adding a colour is normal blending of that colour with
    // alpha 0: the destination is kept whole and the colour added, as One/One draws it. On
    // the scene, where the destination's own alpha is never read, additive commands are drawn
    // that way and join the normal batches of their texture. (A render target keeps One/One:
    // its alpha is read when it is drawn.)
    const bool additiveAsNormal = runner.scenePass && c.blend == kAdditivePremultiplied;
    const BlendFunc blend = additiveAsNormal ? BlendFunc::kPremultiplied : c.blend;
    if (additiveAsNormal) {
        // The command's vertices are drawn once, so they change in place. (A byte store may
        // alias anything: with the end held, the loop stays a plain one.)
        if (c.rects) {
            RectQuad* r = rects_.data() + c.vertexStart;
            RectQuad* const end = r + c.vertexCount / 4;
            for (; r != end; ++r) r->color.a = 0;
        } else {
            Vertex* v = vertices_.data() + c.vertexStart;
            Vertex* const end = v + c.vertexCount;
            for (; v != end; ++v) v->color.a = 0;
        }
    }
    if (!c.quads) {
        // A mesh is drawn whole: where the batch it may join has no room, it opens one.
        std::size_t join =
            joinableBatch(c.texture, blend, c.vertexStart, c.vertexCount, false, runner);
        if (join < runner.openCount &&
            runner.open[join].vertexCount + c.vertexCount > kMaxBatchVertices)
            join = runner.openCount;
        addSpan(c, c.vertexStart, c.vertexCount, join, runner);
        return;
    }
    // Quads go in as many pieces as the batches' room asks for: a run of quads longer than a
    // draw call takes fills its batch and goes on in a new one. Records drawn as instances
    // have no indices, so a batch of nothing but them has no such bound (one draw call for
    // any number of sprites); once anything else joins it, it is drawn as vertices and must
    // keep to 16-bit indices, so nothing else joins one that has grown past them.
    constexpr std::size_t kMaxQuadVertices = kMaxBatchVertices / 4 * 4;
    const bool unbounded = c.rects && takesRects_;
    std::size_t start = c.vertexStart, left = c.vertexCount;
    while (left > 0) {
        std::size_t join = joinableBatch(c.texture, blend, start, left, c.rects, runner);
        std::size_t room = 0;
        if (join < runner.openCount) {
            const Runner::Batch& b = runner.open[join];
            room = unbounded && b.onlyRects
                       ? left
                       : (kMaxQuadVertices - std::min(kMaxQuadVertices, b.vertexCount)) / 4 * 4;
        }
        if (room == 0) {
            join = runner.openCount;
            room = unbounded ? left : kMaxQuadVertices;
        }
        const std::size_t take = std::min(left, room);
        addSpan(c, start, take, join, runner);
        start += c.rects ? take / 4 : take;
        left -= take;
    }
}

void Renderer::addSpan(const Command& c, std::size_t start, std::size_t count, std::size_t join,
                       Runner& runner) {
    const bool additiveAsNormal = runner.scenePass && c.blend == kAdditivePremultiplied;
    const BlendFunc blend = additiveAsNormal ? BlendFunc::kPremultiplied : c.blend;
    if (join == runner.openCount) {
        if (runner.openCount == kMaxOpenBatches) flushMesh(runner);
        join = runner.openCount++;
        if (runner.open.size() < runner.openCount) runner.open.resize(runner.openCount);
        Runner::Batch& b = runner.open[join];
        b.texture = c.texture;
        b.blend = blend;
        b.vertexCount = 0;
        b.indexCount = 0;
        b.onlyQuads = true;
        b.onlyRects = c.rects;
        b.anyRects = c.rects;
        b.arenaEnd = start;
        b.inOnePiece = true;
        b.spans.clear();
        b.boxes.clear();
    }
    Runner::Batch& b = runner.open[join];
    const std::size_t base = b.vertexCount;
    b.spans.push_back(
        Span{static_cast<std::uint32_t>(start), static_cast<std::uint32_t>(count), c.rects});
    b.inOnePiece = b.inOnePiece && start == b.arenaEnd && c.rects == b.onlyRects;
    b.onlyRects = b.onlyRects && c.rects;
    b.anyRects = b.anyRects || c.rects;
    b.arenaEnd = start + (c.rects ? count / 4 : count);
    b.vertexCount += count;
    const std::vector<std::uint16_t>& table = quadIndexTable();
    if (c.quads) {
        const std::size_t indexCount = count / 4 * 6;
        if (b.onlyQuads) {
            // Implied by the table until something else joins.
            b.indexCount += indexCount;
            return;
        }
        std::uint16_t* out = Runner::Batch::grow(b.indices, b.indexCount, indexCount);
        if (base % 4 == 0) {
            // The table's slice for these quads, as it stands.
            const std::uint16_t* from = table.data() + base / 4 * 6;
            std::copy(from, from + indexCount, out);
        } else {
            // Quads after a strip: the table's first quads, moved to where they start.
            for (std::size_t i = 0; i < indexCount; ++i)
                out[i] = static_cast<std::uint16_t>(base + table[i]);
        }
        return;
    }
    if (b.onlyQuads) {
        // The quads so far take their indices from the table now.
        b.onlyQuads = false;
        std::size_t written = 0;
        std::uint16_t* out = Runner::Batch::grow(b.indices, written, b.indexCount);
        std::copy(table.data(), table.data() + b.indexCount, out);
    }
    // Indices from the command's first vertex, moved to where it starts in the batch.
    std::uint16_t* out = Runner::Batch::grow(b.indices, b.indexCount, c.indexCount);
    const std::uint16_t* in = indices_.data() + c.indexStart;
    for (std::size_t i = 0; i < c.indexCount; ++i)
        out[i] = static_cast<std::uint16_t>(base + in[i]);
}

void Renderer::drawIndexed(const Texture2D* texture, BlendFunc blend, const Vertex* vertices,
                           std::size_t vertexCount, const std::uint16_t* indices,
                           std::size_t indexCount, bool quadIndices, const RectQuad* rects) {
    if (vertexCount == 0) return;
    DrawBatch batch;
    batch.primitive = Primitive::Triangles;
    batch.texture = texture;
    batch.blend = blend;
    batch.vertices = vertices;
    batch.vertexCount = vertexCount;
    batch.indices = indices;
    batch.indexCount = indexCount;
    batch.quadIndices = quadIndices;
    batch.rects = rects;
    batch.rectCount = rects ? vertexCount / 4 : 0;
    ++counting_.drawCalls;
    counting_.vertices += batch.vertexCount;
    drawBatch(batch);
}

void Renderer::flushMesh(Runner& runner) {
    static_assert(std::is_trivially_copyable_v<Vertex>);
    for (std::size_t k = 0; k < runner.openCount; ++k) {
        Runner::Batch& b = runner.open[k];
        if (b.spans.empty()) continue;
        const std::uint16_t* indices = b.onlyQuads ? quadIndexTable().data() : b.indices.data();
        if (b.onlyRects && takesRects_) {
            const RectQuad* rects = rects_.data() + b.spans.front().start;
            if (!b.inOnePiece) {
                std::size_t gathered = 0;
                for (const Span& s : b.spans)
                    std::memcpy(Runner::Batch::grow(b.rects, gathered, s.count / 4),
                                rects_.data() + s.start, s.count / 4 * sizeof(RectQuad));
                rects = b.rects.data();
            }
            // No indices: the table holds only what 16 bits address, and records need none.
            drawIndexed(b.texture, b.blend, nullptr, b.vertexCount, nullptr, b.indexCount, true,
                        rects);
            continue;
        }
        const Vertex* vertices = vertices_.data() + b.spans.front().start;
        if (!b.inOnePiece || b.anyRects) {
            std::size_t gathered = 0;
            for (const Span& s : b.spans) {
                Vertex* out = Runner::Batch::grow(b.vertices, gathered, s.count);
                if (s.rects) {
                    const RectQuad* r = rects_.data() + s.start;
                    for (std::size_t i = 0; i < s.count / 4; ++i, out += 4) r[i].toVertices(out);
                } else {
                    std::memcpy(out, vertices_.data() + s.start, s.count * sizeof(Vertex));
                }
            }
            vertices = b.vertices.data();
        }
        drawIndexed(b.texture, b.blend, vertices, b.vertexCount, indices, b.indexCount,
                    b.onlyQuads);
    }
    runner.openCount = 0;
}

void Renderer::drawTriangleStrip(const Texture2D* texture, const Vec2* positions,
                                 const Vec2* texcoords, std::size_t count,
                                 const AffineTransform& transform) {
    if (!positions || !texcoords || count < 3) return;
    if (runner_) {
        Runner& runner = *runner_;
        // Two more vertices join a strip to the one before; the batch stays under 16 bits.
        if (!runner.strip.empty() &&
            (runner.stripTexture != texture || runner.strip.size() + 2 + count > kMaxBatchVertices))
            flushStrip(runner);
        const bool joining = !runner.strip.empty();
        runner.stripTexture = texture;
        const std::size_t at = runner.strip.size() + (joining ? 2 : 0);
        runner.strip.resize(at + count);
        for (std::size_t i = 0; i < count; ++i) {
            Vertex& v = runner.strip[at + i];
            v.position = transform.apply(positions[i]);
            v.texCoord = texcoords[i];
            v.color = Color4B(255, 255, 255, 255);
        }
        if (joining) {
            // The previous strip's last vertex and this one's first, each twice: the triangles
            // between the two strips have no area.
            runner.strip[at - 2] = runner.strip[at - 3];
            runner.strip[at - 1] = runner.strip[at];
        }
        return;
    }
    stripScratch_.resize(count);
    for (std::size_t i = 0; i < count; ++i) {
        stripScratch_[i].position = transform.apply(positions[i]);
        stripScratch_[i].texCoord = texcoords[i];
        stripScratch_[i].color = Color4B(255, 255, 255, 255);
    }
    DrawBatch batch;
    batch.primitive = Primitive::TriangleStrip;
    batch.texture = texture;
    batch.blend = BlendFunc::kPremultiplied;
    batch.vertices = stripScratch_.data();
    batch.vertexCount = count;
    ++counting_.drawCalls;
    counting_.vertices += count;
    drawBatch(batch);
}

}  // namespace bw
