// Bitmap-font labels and the fonts they use.
// A font is the text form of a .fnt file (info, common, page, chars, kernings lines) with one
// texture per page; fonts are loaded once per file and kept. A label lays its text out in the
// font — lines split at '\n', each line aligned left, centred or right within the widest line
// — and its content size is that of the laid-out text: the widest line's advance by the line
// height times the number of lines. Glyph quads are tinted with the label's colour and opacity.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/Node.h"
#include "engine/Renderer.h"
#include "engine/Texture2D.h"

namespace bw {

enum class TextHAlignment { Left, Center, Right };
enum class TextVAlignment { Top, Center, Bottom };

class BitmapFont : public Ref {
  public:
    struct Glyph {
        Rect rect;                       // texels in its page, y down
        float xOffset = 0, yOffset = 0;  // from the pen and the top of the line
        float xAdvance = 0;
        int page = 0;
    };

    // Loaded once per file name (search paths; the pages are looked for beside the .fnt first)
    // and kept for the process. Null, logged with the file, the line and the fault, when the
    // file is missing or broken.
    static BitmapFont* get(const std::string& fntFile);
    // Parses .fnt text; the page textures are not loaded (tests, tools). On failure returns
    // null and sets *error to a message naming `sourceName`, the line and the fault.
    static BitmapFont* parse(const std::string& text, const std::string& sourceName,
                             std::string* error);
    static void purgeCache();

    float getLineHeight() const { return lineHeight_; }
    // The em the glyphs were drawn at (the info line's size; the line height when it has none).
    float getSize() const { return size_ > 0 ? size_ : lineHeight_; }
    float getBase() const { return base_; }
    const std::vector<std::string>& getPageFiles() const { return pageFiles_; }
    // Null for a page whose texture is not loaded.
    Texture2D* getPageTexture(int page) const;
    const Glyph* findGlyph(std::uint32_t codePoint) const;
    float getKerning(std::uint32_t first, std::uint32_t second) const;
    std::size_t getGlyphCount() const { return glyphs_.size(); }

  private:
    BitmapFont() = default;

    float lineHeight_ = 0;
    float base_ = 0;
    float size_ = 0;
    float scaleW_ = 0, scaleH_ = 0;
    std::vector<std::string> pageFiles_;
    std::vector<RefPtr<Texture2D>> pages_;
    std::unordered_map<std::uint32_t, Glyph> glyphs_;
    std::map<std::pair<std::uint32_t, std::uint32_t>, float> kernings_;
};

// Lays a text out in the font as a label does (see above) and appends its glyph quads (node
// space, untinted white) and the page of each; returns the content size. The line count goes to
// *lineCount when given.
Size layoutText(const BitmapFont& font, std::string_view text, TextHAlignment alignment,
                std::vector<Quad>& quads, std::vector<int>& pages, std::size_t* lineCount);

class Label : public Node {
  public:
    // Null when the font cannot be loaded. A non-zero maximum line width and the image offset
    // are kept but do not change the layout (nothing in the game uses them).
    static Label* createWithBMFont(const std::string& fntFile, const std::string& text,
                                   TextHAlignment alignment = TextHAlignment::Left,
                                   int maxLineWidth = 0, Vec2 imageOffset = Vec2());

    void setString(const std::string& text);
    const std::string& getString() const { return text_; }
    void setAlignment(TextHAlignment alignment) { setHorizontalAlignment(alignment); }
    void setHorizontalAlignment(TextHAlignment alignment);
    TextHAlignment getHorizontalAlignment() const { return hAlignment_; }
    void setVerticalAlignment(TextVAlignment alignment) { vAlignment_ = alignment; }
    TextVAlignment getVerticalAlignment() const { return vAlignment_; }
    int getMaxLineWidth() const { return maxLineWidth_; }
    BitmapFont* getFont() const { return font_.get(); }
    const std::string& getBMFontFilePath() const { return fntFile_; }

    std::size_t getLineCount() const { return lineCount_; }
    // Glyph quads in node space with untinted white colour, and the page of each.
    const std::vector<Quad>& getGlyphQuads() const { return quads_; }

    void draw(Renderer& renderer, const AffineTransform& transform, float globalZ) override;

    // The smallest em, in CSS pixels, any label is drawn at on screen (0, the default: no
    // floor). A smaller label is drawn larger about its anchor point; its layout is unchanged.
    static void setMinimumTextSize(float cssPixels) { minimumTextSize_ = cssPixels; }
    static float getMinimumTextSize() { return minimumTextSize_; }
    // The em in CSS pixels this label has under a node-to-world transform, before any floor.
    float getScreenTextSize(const AffineTransform& transform) const;

  private:
    Label() { plainVisit_ = true; }
    static float minimumTextSize_;
    void layout();

    // What a draw reads first, right after the node's members (most of it inside the run a
    // parent's visit asks for ahead, see Node::prefetch): the font, the glyphs' page runs and
    // the glyphs as last drawn with what they were made with. What only a change of text reads
    // follows.
    RefPtr<BitmapFont> font_;
    std::vector<Quad> quads_;
    // Consecutive glyphs on one page: one submission each.
    struct PageRun {
        int page = 0;
        std::size_t first = 0, count = 0;
    };
    std::vector<PageRun> runs_;
    // The glyph quads as last drawn (world space, tinted) and what they were made with; kept
    // while the layout, the transform and the colour stay the same.
    std::vector<Quad> drawn_;
    bool drawnValid_ = false;
    Color4B drawnColor_;
    AffineTransform drawnTransform_;

    std::vector<int> quadPages_;
    std::size_t lineCount_ = 0;
    std::string fntFile_;
    std::string text_;
    TextHAlignment hAlignment_ = TextHAlignment::Left;
    TextVAlignment vAlignment_ = TextVAlignment::Top;
    int maxLineWidth_ = 0;
    Vec2 imageOffset_;
};

}  // namespace bw
