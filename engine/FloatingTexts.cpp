/*
 * Animates and draws many short texts from flat arrays. add lays a text out once, stores its
 * glyphs and appends an entry that refers to its font and motion by index; one endless driver
 * action then calls advance in each action pass, and draw turns the surviving entries into quads.
 * Entries and strings share an index, and each entry owns a consecutive range of the glyph array,
 * so compact has to move all three together. Expired texts are only marked at first, and every
 * walk over the entries has to skip them.
 */
#include "engine/FloatingTexts.h"

#include <algorithm>
#include <cassert>

#include "engine/Action.h"
#include "engine/ActionManager.h"
#include "engine/Director.h"
#include "engine/Sprite.h"

namespace bw {

namespace {

// The same reading of elapsed time as a timed action's step: progress in [0, 1], complete
// within the action time epsilon of the end.
float progress(double elapsed, float duration) {
    // A zero or negative duration counts as finished at once, which also keeps the division below
    // away from zero.
    if (duration <= 0 || elapsed + detail::kActionTimeEpsilon >= duration) return 1.0f;
    return std::clamp(static_cast<float>(elapsed / duration), 0.0f, 1.0f);
}

std::uint8_t fadedFromFull(float t) {
    // Truncated, not rounded: t = 0.5 gives 127.5 and so 127.
    const float v = 255.0f - 255.0f * t;
    return static_cast<std::uint8_t>(std::clamp(v, 0.0f, 255.0f));
}

// Every node of this kind that exists, oldest first.
std::vector<FloatingTexts*>& everyNode() {
    // The pointers do not own their nodes: the constructor adds each one and the destructor takes
    // it out, so none outlives its node.
    static std::vector<FloatingTexts*> nodes;
    return nodes;
}

}  // namespace

// Moves the node's texts in the action pass, where the actions of a label would run.
class FloatingTexts::Driver : public Action {
  public:
    static Driver* create() { return detail::autoreleased(new Driver()); }
    Driver* clone() const override { return create(); }
    void step(float dt) override {
        // The pass number goes along with dt so that advance can tell which texts are too new to
        // move.
        if (auto* owner = static_cast<FloatingTexts*>(target_))
            owner->advance(dt, Director::getInstance()->getActionManager().getUpdateCount());
    }
    // Never done, so the driver keeps running while no text is on show and later texts need no
    // restart.
    bool isDone() const override { return false; }
};

FloatingTexts::FloatingTexts() {
    everyNode().push_back(this);
}

FloatingTexts::~FloatingTexts() {
    auto& nodes = everyNode();
    nodes.erase(std::find(nodes.begin(), nodes.end(), this));
}

FloatingTexts* FloatingTexts::findChildOf(const Node* parent) {
    if (!parent) return nullptr;
    // The cost grows with the number of these nodes, not with the number of children. Creation
    // order decides which one wins when a parent has several.
    for (FloatingTexts* node : everyNode())
        if (node->getParent() == parent) return node;
    return nullptr;
}

FloatingTexts* FloatingTexts::create() {
    auto* node = new FloatingTexts();
    node->autorelease();
    return node;
}

bool FloatingTexts::add(std::string_view fntFile, std::string_view text, Vec2 position,
                        float scale, const Motion& motion) {
    std::size_t fontIndex = 0;
    while (fontIndex < fonts_.size() && fonts_[fontIndex].file != fntFile) ++fontIndex;
    if (fontIndex == fonts_.size()) {
        // Entries keep the index in 16 bits, so the last slot that may be filled is 65535. The
        // motion table below has the same limit.
        if (fonts_.size() > 0xFFFF) return false;
        std::string file(fntFile);
        BitmapFont* font = BitmapFont::get(file);
        // Leaves before anything is stored, so a font that fails to load is tried again by the
        // next add that names it.
        if (!font) return false;
        fonts_.push_back(Font{std::move(file), RefPtr<BitmapFont>(font)});
    }
    auto same = [&motion](const Motion& m) {
        return m.rise == motion.rise && m.riseSeconds == motion.riseSeconds &&
               m.fadeDelay == motion.fadeDelay && m.fadeSeconds == motion.fadeSeconds &&
               m.lifeSeconds == motion.lifeSeconds;
    };
    std::size_t motionIndex = 0;
    while (motionIndex < motions_.size() && !same(motions_[motionIndex])) ++motionIndex;
    if (motionIndex == motions_.size()) {
        if (motions_.size() > 0xFFFF) return false;
        motions_.push_back(motion);
    }
    // The driver may have been stopped with the rest of the node's actions.
    if (!driver_ || !driver_->getTarget()) {
        driver_ = RefPtr<Action>(Driver::create());
        runAction(driver_.get());
    }
    Entry e;
    e.start = e.position = position;
    e.scale = scale;
    e.font = static_cast<std::uint16_t>(fontIndex);
    e.motion = static_cast<std::uint16_t>(motionIndex);
    // If the count reads 7 now, a step in pass 7 skips this text and pass 8 is the first to move
    // it.
    e.firstPass = Director::getInstance()->getActionManager().getUpdateCount() + 1;
    // Taken before the glyphs are appended, so it is the index of the first one.
    e.firstGlyph = static_cast<std::uint32_t>(glyphs_.size());
    // The layout buffers are members and are cleared rather than recreated, so their capacity is
    // reused from one add to the next.
    laidOut_.clear();
    laidOutPages_.clear();
    const Size size = layoutText(*fonts_[fontIndex].font, text, TextHAlignment::Left, laidOut_,
                                 laidOutPages_, nullptr);
    // A layout's glyphs are upright rectangles of their pictures: tl (x0, y1), bl (x0, y0),
    // tr (x1, y1), br (x1, y0), the texture's br at bl + tr - tl.
    for (std::size_t k = 0; k < laidOut_.size(); ++k) {
        const Quad& q = laidOut_[k];
        glyphs_.push_back(Glyph{q.bl.position.x, q.bl.position.y, q.tr.position.x,
                                q.tr.position.y, q.tl.texCoord, q.bl.texCoord, q.tr.texCoord,
                                laidOutPages_[k]});
    }
    e.glyphCount = static_cast<std::uint32_t>(laidOut_.size());
    e.anchor = Vec2(size.width * 0.5f, size.height * 0.5f);
    entries_.push_back(e);
    texts_.emplace_back(text);
    return true;
}

FloatingTexts::Item FloatingTexts::item(std::size_t index) const {
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        const Entry& e = entries_[i];
        if (e.gone) continue;
        // Only texts on show count down the index. With A gone and B and C left, item(1) passes B
        // as 1 becomes 0 and returns C.
        if (index-- == 0)
            return Item{texts_[i], fonts_[e.font].file, e.position, e.scale, e.opacity};
    }
    assert(false && "FloatingTexts::item past the end");
    return Item{};
}

void FloatingTexts::advance(float dt, std::uint64_t pass) {
    for (Entry& e : entries_) {
        if (e.gone || e.firstPass > pass) continue;
        e.age += dt;
        const Motion& m = motions_[e.motion];
        // Worked out from the start and the age rather than added up per step, so rounding does
        // not build up. A rise of (0, 40) over 0.5 s stands at (0, 20) after 0.25 s.
        e.position = e.start + m.rise * progress(e.age, m.riseSeconds);
        const double faded = e.age - m.fadeDelay;
        // Until the delay has passed the opacity stays at 255. With a delay of 0.5 and a fade of
        // 1, an age of 0.75 gives progress 0.25 and opacity 191.
        if (m.fadeSeconds > 0 && faded >= 0)
            e.opacity = fadedFromFull(progress(faded, m.fadeSeconds));
        if (e.age + detail::kActionTimeEpsilon >= m.lifeSeconds) {
            e.gone = true;
            ++gone_;
        }
    }
    // Runs after the loop because it moves entries. Of 100 entries, the 51st to go triggers it, so
    // the copying is spread over many removals.
    if (gone_ * 2 > entries_.size()) compact();
}

void FloatingTexts::compact() {
    // Keep the rest in order, their glyphs packed behind them.
    std::size_t kept = 0;
    std::uint32_t glyph = 0;
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        Entry& e = entries_[i];
        if (e.gone) continue;
        if (glyph != e.firstGlyph) {
            // The target lies before the source, so copying forwards is correct even when the two
            // ranges overlap. If a gone text held glyphs 0 to 2 and the next holds 3 and 4, those
            // move to 0 and 1.
            std::copy_n(glyphs_.begin() + e.firstGlyph, e.glyphCount, glyphs_.begin() + glyph);
            e.firstGlyph = glyph;
        }
        glyph += e.glyphCount;
        // Skips entries that are already in place, which also avoids moving a string onto itself.
        if (kept != i) {
            entries_[kept] = e;
            texts_[kept] = std::move(texts_[i]);
        }
        ++kept;
    }
    entries_.resize(kept);
    texts_.resize(kept);
    glyphs_.resize(glyph);
    gone_ = 0;
}

void FloatingTexts::draw(Renderer& renderer, const AffineTransform& transform, float globalZ) {
    if (size() == 0) return;
    const Color3B tint = getDisplayedColor();
    const std::uint8_t nodeOpacity = getDisplayedOpacity();
    // Glyphs come one after another, as a rule all on one page: those of a page and state
    // after the last lengthen its run.
    const Texture2D* texture = nullptr;
    const BitmapFont* pagesOf = nullptr;
    int page = -1;
    for (const Entry& e : entries_) {
        if (e.gone || e.glyphCount == 0) continue;
        // Multiplied as int before the division, so nothing overflows: 128 * 128 / 255 gives 64.
        const std::uint8_t opacity = static_cast<std::uint8_t>(e.opacity * nodeOpacity / 255);
        const Color4B color = premultipliedColor(tint, opacity);
        // A label anchored at its centre: scaled about the centre, which sits on the position.
        const AffineTransform local{e.scale,
                                    0,
                                    0,
                                    e.scale,
                                    e.position.x - e.anchor.x * e.scale,
                                    e.position.y - e.anchor.y * e.scale};
        // The text's own transform applies first, then the node's. With anchor (20, 10), scale 2
        // and position (100, 50) the local offset is (60, 30), which puts the centre back on (100,
        // 50).
        const AffineTransform world = transform * local;
        const BitmapFont& font = *fonts_[e.font].font;
        // Without rotation or shear a rectangle stays a rectangle, so two corners describe it.
        const bool upright = world.b == 0 && world.c == 0;
        for (std::uint32_t k = e.firstGlyph; k < e.firstGlyph + e.glyphCount; ++k) {
            const Glyph& g = glyphs_[k];
            // The font is compared too, because page numbers repeat from one font to another.
            if (g.page != page || &font != pagesOf) {
                texture = font.getPageTexture(g.page);
                page = g.page;
                pagesOf = &font;
            }
            if (upright) {
                // The corners AffineTransform::apply gives, with the zero terms left out.
                RectQuad* out = renderer.addRectQuad(texture, BlendFunc::kPremultiplied, globalZ);
                // No room for a quad ends the whole draw, leaving out the remaining glyphs and
                // texts.
                if (!out) return;
                out->x0 = world.a * g.x0 + world.tx;
                out->y0 = world.d * g.y0 + world.ty;
                out->x1 = world.a * g.x1 + world.tx;
                out->y1 = world.d * g.y1 + world.ty;
                out->color = color;
                out->tl = g.tl;
                out->bl = g.bl;
                out->tr = g.tr;
                continue;
            }
            Vertex* out = renderer.addQuadVertices(texture, BlendFunc::kPremultiplied, globalZ);
            if (!out) return;
            // Built in the text's own space first; the loop below then transforms each of the four
            // corners, since rotation or shear moves them independently.
            RectQuad r{g.x0, g.y0, g.x1, g.y1, color, g.tl, g.bl, g.tr};
            r.toVertices(out);
            for (int i = 0; i < 4; ++i) out[i].position = world.apply(out[i].position);
        }
    }
}

}  // namespace bw
