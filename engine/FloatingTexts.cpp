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
    if (duration <= 0 || elapsed + detail::kActionTimeEpsilon >= duration) return 1.0f;
    return std::clamp(static_cast<float>(elapsed / duration), 0.0f, 1.0f);
}

std::uint8_t fadedFromFull(float t) {
    const float v = 255.0f - 255.0f * t;
    return static_cast<std::uint8_t>(std::clamp(v, 0.0f, 255.0f));
}

// Every node of this kind that exists, oldest first.
std::vector<FloatingTexts*>& everyNode() {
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
        if (auto* owner = static_cast<FloatingTexts*>(target_))
            owner->advance(dt, Director::getInstance()->getActionManager().getUpdateCount());
    }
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
    for (FloatingTexts* node : everyNode())
        if (node->getParent() == parent) return node;
    return nullptr;
}

FloatingTexts* FloatingTexts::create() {
    auto* node = new FloatingTexts();
    node->autorelease();
    return node;
}

bool FloatingTexts::add(const std::string& fntFile, std::string_view text, Vec2 position,
                        float scale, const Motion& motion) {
    std::size_t fontIndex = 0;
    while (fontIndex < fonts_.size() && fonts_[fontIndex].file != fntFile) ++fontIndex;
    if (fontIndex == fonts_.size()) {
        BitmapFont* font = BitmapFont::get(fntFile);
        if (!font || fonts_.size() > 0xFFFF) return false;
        fonts_.push_back(Font{fntFile, RefPtr<BitmapFont>(font)});
    }
    // The driver may have been stopped with the rest of the node's actions.
    if (!driver_ || !driver_->getTarget()) {
        driver_ = RefPtr<Action>(Driver::create());
        runAction(driver_.get());
    }
    Entry e;
    e.text = std::string(text);
    e.motion = motion;
    e.start = e.position = position;
    e.scale = scale;
    e.font = static_cast<std::uint16_t>(fontIndex);
    e.firstPass = Director::getInstance()->getActionManager().getUpdateCount() + 1;
    e.firstGlyph = static_cast<std::uint32_t>(glyphs_.size());
    const Size size =
        layoutText(*fonts_[fontIndex].font, text, TextHAlignment::Left, glyphs_, pages_, nullptr);
    e.glyphCount = static_cast<std::uint32_t>(glyphs_.size() - e.firstGlyph);
    e.anchor = Vec2(size.width * 0.5f, size.height * 0.5f);
    entries_.push_back(std::move(e));
    return true;
}

FloatingTexts::Item FloatingTexts::item(std::size_t index) const {
    for (const Entry& e : entries_) {
        if (e.gone) continue;
        if (index-- == 0) return Item{e.text, fonts_[e.font].file, e.position, e.scale, e.opacity};
    }
    assert(false && "FloatingTexts::item past the end");
    return Item{};
}

void FloatingTexts::advance(float dt, std::uint64_t pass) {
    for (Entry& e : entries_) {
        if (e.gone || e.firstPass > pass) continue;
        e.age += dt;
        const Motion& m = e.motion;
        e.position = e.start + m.rise * progress(e.age, m.riseSeconds);
        const double faded = e.age - m.fadeDelay;
        if (m.fadeSeconds > 0 && faded >= 0)
            e.opacity = fadedFromFull(progress(faded, m.fadeSeconds));
        if (e.age + detail::kActionTimeEpsilon >= m.lifeSeconds) {
            e.gone = true;
            ++gone_;
        }
    }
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
            std::copy_n(glyphs_.begin() + e.firstGlyph, e.glyphCount, glyphs_.begin() + glyph);
            std::copy_n(pages_.begin() + e.firstGlyph, e.glyphCount, pages_.begin() + glyph);
            e.firstGlyph = glyph;
        }
        glyph += e.glyphCount;
        if (kept != i) entries_[kept] = std::move(e);
        ++kept;
    }
    entries_.resize(kept);
    glyphs_.resize(glyph);
    pages_.resize(glyph);
    gone_ = 0;
}

void FloatingTexts::draw(Renderer& renderer, const AffineTransform& transform, float globalZ) {
    if (size() == 0) return;
    // One command per run of glyphs on the same page: all of them, as a rule.
    const Texture2D* texture = nullptr;
    Vertex* out = nullptr;
    std::size_t written = 0;
    std::size_t left = glyphs_.size();  // room the open command may need
    for (const Entry& e : entries_) {
        if (e.gone || e.glyphCount == 0) continue;
        const std::uint8_t opacity =
            static_cast<std::uint8_t>(e.opacity * getDisplayedOpacity() / 255);
        const Color4B color = premultipliedColor(getDisplayedColor(), opacity);
        // A label anchored at its centre: scaled about the centre, which sits on the position.
        const AffineTransform local{e.scale,
                                    0,
                                    0,
                                    e.scale,
                                    e.position.x - e.anchor.x * e.scale,
                                    e.position.y - e.anchor.y * e.scale};
        const AffineTransform world = transform * local;
        const BitmapFont& font = *fonts_[e.font].font;
        for (std::uint32_t k = e.firstGlyph; k < e.firstGlyph + e.glyphCount; ++k, --left) {
            const Texture2D* page = font.getPageTexture(pages_[k]);
            if (!out || page != texture) {
                if (out) renderer.endQuads(written);
                texture = page;
                written = 0;
                out = renderer.beginQuads(texture, BlendFunc::kPremultiplied, left, globalZ);
                if (!out) return;
            }
            const Quad q = transformQuad(glyphs_[k], world);
            out[0] = {q.tl.position, color, q.tl.texCoord};
            out[1] = {q.bl.position, color, q.bl.texCoord};
            out[2] = {q.tr.position, color, q.tr.texCoord};
            out[3] = {q.br.position, color, q.br.texCoord};
            out += 4;
            ++written;
        }
    }
    if (out) renderer.endQuads(written);
}

}  // namespace bw
