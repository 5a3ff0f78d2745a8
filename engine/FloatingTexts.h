// Short-lived texts in bitmap fonts that rise, fade and go — hit numbers, points — drawn by
// one node. Each text looks and moves exactly like a label anchored at its centre that runs a
// rise (a move by), a fade-out and a removal of itself, but costs a row in an array instead of
// a node with four actions: a busy field shows thousands at once.
// Owns: the texts and their timelines, and the fonts they name (loaded once, kept).
// Timing follows the action rules: a text added during a frame first moves in the next frame's
// action pass (a text added before this frame's pass began moves in it), and the node's own
// pausing and stage state stop its texts as they would stop a label's actions.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Action.h"
#include "engine/Label.h"
#include "engine/Node.h"
#include "engine/Renderer.h"

namespace bw {

class FloatingTexts : public Node {
  public:
    // A text's timeline, in seconds from the step that first moves it.
    struct Motion {
        Vec2 rise;              // moved by this much, at an even pace ...
        float riseSeconds = 0;  // ... over this long
        float fadeDelay = 0;    // the fade to nothing starts this long after the rise does ...
        float fadeSeconds = 0;  // ... and takes this long (0: no fade)
        float lifeSeconds = 0;  // gone once this much time has passed
    };
    // What is on show, for callers and tests.
    struct Item {
        std::string text;
        std::string fontFile;
        Vec2 position;  // of the text's centre, in this node's space
        float scale = 1;
        std::uint8_t opacity = 255;
    };

    static FloatingTexts* create();
    ~FloatingTexts() override;
    // The first of these nodes that is a child of the parent, or null: found without a walk
    // through the parent's children, however many it has.
    static FloatingTexts* findChildOf(const Node* parent);

    // Shows a text (laid out left-aligned in the font, as a label does) centred on the position
    // at the scale. False, and nothing shown, when the font cannot be loaded (or past 65 535
    // fonts or distinct motions on one node).
    bool add(std::string_view fntFile, std::string_view text, Vec2 position, float scale,
             const Motion& motion);
    std::size_t size() const { return entries_.size() - gone_; }
    // The index-th text on show, oldest first (index < size()).
    Item item(std::size_t index) const;

    void draw(Renderer& renderer, const AffineTransform& transform, float globalZ) override;

  private:
    class Driver;
    FloatingTexts();
    void advance(float dt, std::uint64_t pass);
    void compact();

    struct Font {
        std::string file;
        RefPtr<BitmapFont> font;
    };
    // What advance and draw read of a text, one cache line: they walk them all every frame.
    struct Entry {
        Vec2 start, position;
        Vec2 anchor;  // half the content size
        float scale = 1;
        std::uint32_t firstGlyph = 0, glyphCount = 0;
        std::uint16_t font = 0;
        std::uint16_t motion = 0;  // in motions_
        std::uint8_t opacity = 255;
        bool gone = false;
        double age = 0;
        std::uint64_t firstPass = 0;  // the first action pass that moves it
    };
    // A glyph in node space (untinted, relative to its text's lower-left corner): the upright
    // rectangle a layout gives it, corners and texture coordinates as a RectQuad keeps them.
    struct Glyph {
        float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        TexCoord tl, bl, tr;
        std::int32_t page = 0;
    };

    RefPtr<Action> driver_;
    std::vector<Font> fonts_;
    // The distinct timelines of the texts (a game shows a handful), which entries name.
    std::vector<Motion> motions_;
    // In the order they were added. Texts that are gone stay, marked, until they are many: the
    // oldest go first, and moving all the rest down every frame would cost more than skipping.
    std::vector<Entry> entries_;
    std::vector<std::string> texts_;  // entries_[i]'s text, for item()
    std::size_t gone_ = 0;
    // Every entry's glyphs, in entry order.
    std::vector<Glyph> glyphs_;
    // What a layout gives, before it becomes glyphs.
    std::vector<Quad> laidOut_;
    std::vector<int> laidOutPages_;
};

}  // namespace bw
