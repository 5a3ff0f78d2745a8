/*
 * Turns .fnt text into glyph tables and text into textured quads. BitmapFont::get finds and reads
 * the file, has parse check it line by line, then loads the page textures and caches the font. A
 * Label holds a reference to its font and runs layout when its text or horizontal alignment
 * changes, which fills node-space quads and groups them into page runs. draw turns those quads
 * into tinted world-space ones, keeps the result for later frames and submits one batch per run.
 * Layout must therefore mark the drawn copy stale whenever it rebuilds the quads.
 */
#include "engine/Label.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <unordered_set>

#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "engine/Sprite.h"
#include "engine/TextureCache.h"

namespace bw {
namespace {

// The map is allocated once and never deleted, so fonts still cached at exit are not released
// during static destruction.
std::unordered_map<std::string, RefPtr<BitmapFont>>& fontCache() {
    static auto* cache = new std::unordered_map<std::string, RefPtr<BitmapFont>>();
    return *cache;
}

// One line of a .fnt file: its tag and its key=value fields (values may be quoted).
struct FntLine {
    std::string tag;
    std::unordered_map<std::string, std::string> fields;
};

// Splits `char id=65 x=2` into the tag "char" and the fields id="65" and x="2". A blank line
// succeeds with an empty tag, which the caller skips. A word without '=' directly after it, or a
// quote left open, makes the line malformed.
bool splitLine(const std::string& line, FntLine* out) {
    std::size_t i = 0;
    const std::size_t n = line.size();
    auto skipSpace = [&] {
        while (i < n && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
    };
    skipSpace();
    const std::size_t tagStart = i;
    while (i < n && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') ++i;
    out->tag = line.substr(tagStart, i - tagStart);
    while (true) {
        skipSpace();
        if (i >= n) return true;
        const std::size_t keyStart = i;
        while (i < n && line[i] != '=' && line[i] != ' ' && line[i] != '\t') ++i;
        if (i >= n || line[i] != '=') return false;
        std::string key = line.substr(keyStart, i - keyStart);
        ++i;
        std::string value;
        if (i < n && line[i] == '"') {
            // A quoted value may hold spaces or be empty, as in file="my page.png". It ends at the
            // next quote, for there is no escape character.
            const std::size_t close = line.find('"', i + 1);
            if (close == std::string::npos) return false;
            value = line.substr(i + 1, close - i - 1);
            i = close + 1;
        } else {
            // An unquoted value runs to the next blank, so 1,2,3,4 is one value. The '\r' of a
            // Windows line end is left out of it, or the number checks would refuse the last field
            // of a line.
            const std::size_t valueStart = i;
            while (i < n && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') ++i;
            value = line.substr(valueStart, i - valueStart);
        }
        // When a key is repeated in a line, the last value wins.
        out->fields[std::move(key)] = std::move(value);
    }
}

// An absent optional field succeeds and leaves *out alone, so the caller must set its default
// first. A field that is present but malformed fails even when it is optional.
bool fieldNumber(const FntLine& line, const char* key, double* out, bool required = true) {
    auto it = line.fields.find(key);
    if (it == line.fields.end()) return !required;
    const char* text = it->second.c_str();
    char* end = nullptr;
    // strtod sets errno on a range error but does not clear it on success, so an old ERANGE would
    // refuse a good number. The end check below refuses trailing text such as "12px".
    errno = 0;
    const double v = std::strtod(text, &end);
    // strtod also reads "nan" and "inf": no field of a font means either, and a NaN would slip
    // past every range check below. Values are kept as floats, so nothing may lie beyond a
    // float either (a base of 3e85 became infinite); no font measure comes near 1e9.
    if (end == text || *end != '\0' || errno == ERANGE || !std::isfinite(v) || std::fabs(v) > 1e9)
        return false;
    *out = v;
    return true;
}

// Decodes the UTF-8 code point at text[*at] and moves *at past it; a malformed byte stands for
// itself so Latin-1 text still shows.
std::uint32_t nextCodePoint(std::string_view text, std::size_t* at) {
    const std::size_t i = *at;
    const auto c = static_cast<unsigned char>(text[i]);
    // The lead byte tells how many continuation bytes follow: 0xC3 asks for one, 0xE2 for two,
    // 0xF0 for three.
    int extra = c >= 0xF0 && c < 0xF8 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
    // Bytes from 0xF8 up also pass the 0xE0 test above and would ask for two more bytes, so they
    // are set back to none.
    if (c >= 0xF8 || (c >= 0x80 && c < 0xC0)) extra = 0;
    // The mask keeps the payload bits of the lead byte: 0x1F, 0x0F or 0x07 for one, two or three
    // extra bytes. For C3 A9 this leaves 3, and the loop makes (3 << 6) | 0x29 = 0xE9.
    std::uint32_t cp = extra == 0 ? c : (c & (0x3F >> extra));
    for (int k = 1; k <= extra; ++k) {
        // A sequence that is cut short or broken uses up its first byte only, so the bytes after
        // it are decoded afresh. 0xE9 followed by "t" gives 0xE9, and then the "t" is still read.
        if (i + k >= text.size() || (static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) {
            *at = i + 1;
            return c;
        }
        cp = (cp << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
    }
    *at = i + 1 + static_cast<std::size_t>(extra);
    return cp;
}
}  // namespace

// --- font ------------------------------------------------------------------------------------

BitmapFont* BitmapFont::parse(const std::string& text, const std::string& sourceName,
                              std::string* error) {
    // Held by a RefPtr so that each early return below frees the half-filled font.
    RefPtr<BitmapFont> font(new BitmapFont());
    font->release();       // the RefPtr holds the only reference
    std::size_t next = 0;  // where the next line starts
    std::string raw;
    int lineNo = 0;
    bool haveCommon = false;
    int pageCount = 0;
    int commonLine = 0;
    // The chars and kernings lines declare how many lines follow them; a file cut short at a
    // line end is only seen by counting.
    struct Section {
        int line = 0;  // 0: not seen
        double declared = 0;
        std::size_t found = 0;
    };
    Section chars, kernings;
    auto failAt = [&](int at, const std::string& what) -> BitmapFont* {
        if (error) *error = sourceName + ":" + std::to_string(at) + ": " + what;
        return nullptr;
    };
    auto fail = [&](const std::string& what) { return failAt(lineNo, what); };
    auto failWhole = [&](const std::string& what) -> BitmapFont* {
        if (error) *error = sourceName + ": " + what;
        return nullptr;
    };
    // Records a declared count once. Line numbers start at 1, so a non-zero `line` means the
    // section was already seen. The count must be a whole number from 0 to 0x110000, the number of
    // Unicode code points, so 95.5 is refused.
    auto countLine = [&](const FntLine& line, Section* section) -> bool {
        if (section->line) return false;
        if (!fieldNumber(line, "count", &section->declared) || section->declared < 0 ||
            section->declared > 0x110000 || section->declared != std::floor(section->declared))
            return false;
        section->line = lineNo;
        return true;
    };
    while (next < text.size()) {
        // Without a further '\n', find gives npos and min turns it into the text's end. `next`
        // then lies past the end and stops the loop, so a last line needs no line break.
        const std::size_t end = std::min(text.find('\n', next), text.size());
        raw.assign(text, next, end - next);
        next = end + 1;
        ++lineNo;
        FntLine line;
        if (!splitLine(raw, &line)) return fail("malformed line");
        if (line.tag.empty()) continue;
        if (line.tag == "info") {
            // Negative sizes in .fnt files name the same em; a missing one is left to the
            // line height below.
            double size = 0;
            // A malformed size is passed over rather than failing the font. In that case, as with
            // a missing one, size_ stays 0 and getSize falls back on the line height.
            if (fieldNumber(line, "size", &size, false)) font->size_ = std::fabs(static_cast<float>(size));
            continue;
        }
        if (line.tag == "chars") {
            if (!countLine(line, &chars)) return fail("chars line without a valid count, or twice");
        } else if (line.tag == "kernings") {
            if (!countLine(line, &kernings))
                return fail("kernings line without a valid count, or twice");
        } else if (line.tag == "common") {
            // These are the defaults of the optional fields. A scale left at 0 turns off the page
            // bounds check for chars, and a missing page count means one page.
            double lh = 0, base = 0, sw = 0, sh = 0, pages = 1;
            if (!fieldNumber(line, "lineHeight", &lh) || !fieldNumber(line, "base", &base) ||
                !fieldNumber(line, "scaleW", &sw, false) ||
                !fieldNumber(line, "scaleH", &sh, false) ||
                !fieldNumber(line, "pages", &pages, false))
                return fail("common line without a valid lineHeight and base");
            if (lh <= 0 || pages < 1 || pages > 64) return fail("common line out of range");
            font->lineHeight_ = static_cast<float>(lh);
            font->base_ = static_cast<float>(base);
            font->scaleW_ = static_cast<float>(sw);
            font->scaleH_ = static_cast<float>(sh);
            pageCount = static_cast<int>(pages);
            // One empty slot per page. A slot still empty after the last line means that its page
            // was never named.
            font->pageFiles_.assign(static_cast<std::size_t>(pageCount), std::string());
            haveCommon = true;
            commonLine = lineNo;
        } else if (line.tag == "page") {
            if (!haveCommon) return fail("page line before the common line");
            double id = -1;
            auto file = line.fields.find("file");
            if (!fieldNumber(line, "id", &id) || file == line.fields.end() || file->second.empty())
                return fail("page line without an id and a file");
            // Ids count from 0, so pages=2 allows 0 and 1. This check also keeps the index below
            // inside pageFiles_.
            if (id < 0 || id >= pageCount) return fail("page id out of range");
            font->pageFiles_[static_cast<std::size_t>(id)] = file->second;
        } else if (line.tag == "char") {
            if (!haveCommon) return fail("char line before the common line");
            // Only `page` needs a starting value. The others are required fields, so they are set
            // before they are read.
            double id, x, y, w, h, xo, yo, xa, page = 0;
            if (!fieldNumber(line, "id", &id) || !fieldNumber(line, "x", &x) ||
                !fieldNumber(line, "y", &y) || !fieldNumber(line, "width", &w) ||
                !fieldNumber(line, "height", &h) || !fieldNumber(line, "xoffset", &xo) ||
                !fieldNumber(line, "yoffset", &yo) || !fieldNumber(line, "xadvance", &xa) ||
                !fieldNumber(line, "page", &page, false))
                return fail("char line with a missing or malformed field");
            // The offsets and the advance are left out of this test because they may be negative.
            // A zero width or height is accepted too, as a space has no picture.
            if (id < 0 || id > 0x10FFFF || x < 0 || y < 0 || w < 0 || h < 0)
                return fail("char line out of range");
            if (page < 0 || page >= pageCount) return fail("char on a page that does not exist");
            // Touching the edge is allowed: x=500 with width=12 fits a page 512 wide, and width=13
            // does not.
            if (font->scaleW_ > 0 && font->scaleH_ > 0 &&
                (x + w > font->scaleW_ || y + h > font->scaleH_))
                return fail("char reaches outside its page");
            Glyph g;
            g.rect = Rect(static_cast<float>(x), static_cast<float>(y), static_cast<float>(w),
                          static_cast<float>(h));
            g.xOffset = static_cast<float>(xo);
            g.yOffset = static_cast<float>(yo);
            g.xAdvance = static_cast<float>(xa);
            g.page = static_cast<int>(page);
            // A repeated id replaces the earlier glyph, yet both lines are counted, since the
            // declared count is compared with lines and not with distinct glyphs.
            font->glyphs_[static_cast<std::uint32_t>(id)] = g;
            ++chars.found;
        } else if (line.tag == "kerning") {
            double first, second, amount;
            if (!fieldNumber(line, "first", &first) || !fieldNumber(line, "second", &second) ||
                !fieldNumber(line, "amount", &amount) || first < 0 || second < 0 ||
                first > 0x10FFFF || second > 0x10FFFF)
                return fail("kerning line with a missing or malformed field");
            // The pair is ordered: kerning for "AV" says nothing about "VA". The two code points
            // need not have glyphs in the font.
            font->kernings_[{static_cast<std::uint32_t>(first),
                             static_cast<std::uint32_t>(second)}] = static_cast<float>(amount);
            ++kernings.found;
        } else {
            // Unknown tags fail the whole font, so a new kind of line must get a branch above
            // before files may use it.
            return fail("unknown line \"" + line.tag + "\"");
        }
    }
    // What is missing at the end is named by the line that promised it.
    if (!haveCommon) return failWhole("no common line");
    for (std::size_t i = 0; i < font->pageFiles_.size(); ++i)
        if (font->pageFiles_[i].empty())
            return failAt(commonLine, "pages=" + std::to_string(pageCount) + " but page " +
                                          std::to_string(i) + " has no file");
    // The chars line is required, while a font without kernings may leave out that line.
    if (!chars.line)
        return failWhole("no chars line (the file ends at line " + std::to_string(lineNo) +
                         "; cut short?)");
    const auto shortOf = [&](const Section& section, const char* what) {
        return std::to_string(static_cast<long>(section.declared)) + " " + what + "s declared, " +
               std::to_string(section.found) + " found (the file ends at line " +
               std::to_string(lineNo) + "; cut short?)";
    };
    // Only a shortage is an error: with count=95, 94 char lines fail and 96 pass.
    if (static_cast<double>(chars.found) < chars.declared)
        return failAt(chars.line, shortOf(chars, "char"));
    if (kernings.line && static_cast<double>(kernings.found) < kernings.declared)
        return failAt(kernings.line, shortOf(kernings, "kerning"));
    // The slots start out null. get() fills them, and a font that was only parsed keeps them so.
    font->pages_.resize(font->pageFiles_.size());
    BitmapFont* result = font.get();
    // The local RefPtr drops its reference on return. The extra one taken here keeps the font
    // alive until the autorelease pool drains, so a caller that keeps the font must retain it.
    result->retain();
    result->autorelease();
    return result;
}

// The key is the name as given, not the resolved path, so two spellings of one file load two
// fonts. Failures are not cached, and a later call tries again.
BitmapFont* BitmapFont::get(const std::string& fntFile) {
    auto& cache = fontCache();
    if (auto it = cache.find(fntFile); it != cache.end()) return it->second.get();
    FileUtils* files = FileUtils::getInstance();
    const std::string path = files->fullPathForFilename(fntFile);
    if (path.empty()) return nullptr;  // reported by FileUtils
    auto text = FileUtils::readFileAtPath(path);
    if (!text) {
        logMessage(">>> font: cannot read %s", path.c_str());
        return nullptr;
    }
    std::string error;
    BitmapFont* font = parse(*text, path, &error);
    if (!font) {
        logMessage(">>> font: %s", error.c_str());
        return nullptr;
    }
    for (std::size_t i = 0; i < font->pageFiles_.size(); ++i) {
        std::string pagePath = files->fullPathFromRelativeFile(font->pageFiles_[i], path);
        // When nothing is found beside the .fnt, the bare name goes to the texture cache.
        if (pagePath.empty()) pagePath = font->pageFiles_[i];
        font->pages_[i] = TextureCache::getInstance()->addImage(pagePath);
        if (!font->pages_[i]) {
            logMessage(">>> font: %s: page %s cannot be loaded", path.c_str(),
                       font->pageFiles_[i].c_str());
            // The font is not in the cache yet, so a partly loaded one is never handed out and
            // goes away with the autorelease pool.
            return nullptr;
        }
    }
    // The cache entry takes its own reference, which keeps the font past the pool's release.
    cache[fntFile] = font;
    return font;
}

// Drops only the cache's references. A label holds its own, so its font lives on, while the next
// get() for that name loads a new copy.
void BitmapFont::purgeCache() {
    fontCache().clear();
}

Texture2D* BitmapFont::getPageTexture(int page) const {
    if (page < 0 || static_cast<std::size_t>(page) >= pages_.size()) return nullptr;
    return pages_[static_cast<std::size_t>(page)].get();
}

// The pointer leads into the font's own table, so it is good only while the font lives.
const BitmapFont::Glyph* BitmapFont::findGlyph(std::uint32_t codePoint) const {
    auto it = glyphs_.find(codePoint);
    return it == glyphs_.end() ? nullptr : &it->second;
}

float BitmapFont::getKerning(std::uint32_t first, std::uint32_t second) const {
    // Spares fonts without kernings a map search for each glyph laid out.
    if (kernings_.empty()) return 0;
    auto it = kernings_.find({first, second});
    return it == kernings_.end() ? 0 : it->second;
}

// --- label -----------------------------------------------------------------------------------

Label* Label::createWithBMFont(const std::string& fntFile, const std::string& text,
                               TextHAlignment alignment, int maxLineWidth, Vec2 imageOffset) {
    // The font comes first, so a failed load returns before a label exists. layout() runs last
    // because it reads the font, text and alignment set here.
    BitmapFont* font = BitmapFont::get(fntFile);
    if (!font) return nullptr;
    auto* label = new Label();
    label->anchorPoint_ = Vec2(0.5f, 0.5f);
    label->font_ = font;
    label->fntFile_ = fntFile;
    label->hAlignment_ = alignment;
    label->maxLineWidth_ = maxLineWidth;
    label->imageOffset_ = imageOffset;
    label->text_ = text;
    label->layout();
    label->autorelease();
    return label;
}

void Label::setString(const std::string& text) {
    // Setting the same text each frame costs one comparison and keeps both the layout and the
    // quads last drawn.
    if (text == text_) return;
    text_ = text;
    layout();
}

void Label::setHorizontalAlignment(TextHAlignment alignment) {
    if (alignment == hAlignment_) return;
    // The stored quads already include the old alignment's shift, so they are laid out anew rather
    // than moved.
    hAlignment_ = alignment;
    layout();
}

// Works in two passes, because a line's shift depends on the widest line and its height on the
// number of lines. The first pass places glyphs from x = 0 with each line's top at y = 0 and notes
// which quads belong to which line. The second moves each line into place. Quads already in the
// vectors are left as they are.
Size layoutText(const BitmapFont& font, std::string_view text, TextHAlignment alignment,
                std::vector<Quad>& quads, std::vector<int>& pages, std::size_t* lineCount) {
    if (lineCount) *lineCount = 0;
    if (text.empty()) return Size();
    const std::size_t base = quads.size();
    struct LineSpan {
        std::size_t firstQuad = 0, endQuad = 0;
        float width = 0;
    };
    // The lines' spans: in place for the few lines of nearly every text, on the heap past them,
    // so that laying out a changed score or life figure allocates nothing.
    constexpr std::size_t kInlineLines = 8;
    LineSpan inlineLines[kInlineLines];
    std::vector<LineSpan> moreLines;
    // The count starts at one and grows with each '\n', so "A\n" has two lines and the empty
    // second one still adds its height.
    std::size_t lineTotal = 1;
    auto line = [&](std::size_t i) -> LineSpan& {
        return i < kInlineLines ? inlineLines[i] : moreLines[i - kInlineLines];
    };
    inlineLines[0] = LineSpan{base, base, 0};
    const float lineHeight = font.getLineHeight();
    float pen = 0;
    std::uint32_t previous = 0;
    for (std::size_t at = 0; at < text.size();) {
        const std::uint32_t code = nextCodePoint(text, &at);
        if (code == '\n') {
            LineSpan& last = line(lineTotal - 1);
            last.width = pen;
            last.endQuad = quads.size();
            // An empty line keeps this span, with equal ends and no width, and the second pass
            // finds nothing to move in it.
            const LineSpan next{quads.size(), quads.size(), 0};
            if (lineTotal < kInlineLines) {
                inlineLines[lineTotal] = next;
            } else {
                moreLines.push_back(next);
            }
            ++lineTotal;
            pen = 0;
            // Zero means no glyph before, so no kerning is applied across a line break.
            previous = 0;
            continue;
        }
        const BitmapFont::Glyph* g = font.findGlyph(code);
        // Neither the pen nor `previous` changes, so the glyphs on both sides of a skipped
        // character stand together and are kerned as a pair.
        if (!g) continue;  // the font has no picture for it
        if (previous) pen += font.getKerning(previous, code);
        previous = code;
        // A glyph without area, such as a space, gets no quad but still moves the pen, so quads
        // cannot be matched to characters by index.
        if (g->rect.size.width > 0 && g->rect.size.height > 0) {
            // Line tops are placed once the line count is known; y is from the line top here.
            Quad q;
            // Offsets count down from the line top while node space has y up, hence the minus
            // sign. With the pen at 20, offsets 1 and 4 and a 10 by 12 glyph, x runs from 21 to 31
            // and y from -16 to -4.
            const float x0 = pen + g->xOffset, x1 = x0 + g->rect.size.width;
            const float y1 = -g->yOffset, y0 = y1 - g->rect.size.height;
            q.tl.position = Vec2(x0, y1);
            q.bl.position = Vec2(x0, y0);
            q.tr.position = Vec2(x1, y1);
            q.br.position = Vec2(x1, y0);
            // Without a loaded texture the quad keeps its default texture coordinates, so
            // positions and sizes can still be worked out for a font that was only parsed.
            if (Texture2D* page = font.getPageTexture(g->page)) {
                // Divides by the texture's real pixel size and not by the scale in the file: x =
                // 64 in a texture 256 wide gives u = 0.25. v is smaller at the glyph's top because
                // texels count downwards.
                const float tw = static_cast<float>(page->getPixelsWide());
                const float th = static_cast<float>(page->getPixelsHigh());
                const float u0 = g->rect.origin.x / tw;
                const float u1 = (g->rect.origin.x + g->rect.size.width) / tw;
                const float v0 = g->rect.origin.y / th;
                const float v1 = (g->rect.origin.y + g->rect.size.height) / th;
                q.tl.texCoord = Vec2(u0, v0);
                q.bl.texCoord = Vec2(u0, v1);
                q.tr.texCoord = Vec2(u1, v0);
                q.br.texCoord = Vec2(u1, v1);
            }
            quads.push_back(q);
            pages.push_back(g->page);
        }
        pen += g->xAdvance;
    }
    // No '\n' closes the last line, so it is closed here. The width is the pen's advance, and a
    // glyph's picture may reach beyond it.
    line(lineTotal - 1).width = pen;
    line(lineTotal - 1).endQuad = quads.size();

    float width = 0;
    for (std::size_t i = 0; i < lineTotal; ++i) width = std::max(width, line(i).width);
    const float height = lineHeight * static_cast<float>(lineTotal);
    if (lineCount) *lineCount = lineTotal;
    for (std::size_t i = 0; i < lineTotal; ++i) {
        const LineSpan& l = line(i);
        const float slack = width - l.width;
        const float dx = alignment == TextHAlignment::Left     ? 0
                         : alignment == TextHAlignment::Center ? slack * 0.5f
                                                               : slack;
        // The first line is the highest. Two lines of height 30 have their tops at 60 and 30, so a
        // glyph edge at -4 in the second ends up at 26.
        const float top = height - lineHeight * static_cast<float>(i);
        for (std::size_t k = l.firstQuad; k < l.endQuad; ++k) {
            for (Vertex* v : {&quads[k].tl, &quads[k].bl, &quads[k].tr, &quads[k].br}) {
                v->position.x += dx;
                v->position.y += top;
            }
        }
    }
    return Size(width, height);
}

void Label::layout() {
    quads_.clear();
    quadPages_.clear();
    runs_.clear();
    // The drawn quads were made from the old layout, and draw() compares only transform and
    // colour, so it would not notice new text by itself.
    drawnValid_ = false;
    lineCount_ = 0;
    if (!font_ || text_.empty()) {
        setContentSize(Size());
        return;
    }
    const Size size = layoutText(*font_, text_, hAlignment_, quads_, quadPages_, &lineCount_);
    for (std::size_t k = 0; k < quadPages_.size(); ++k) {
        // Only neighbours are joined, which keeps the glyph order: pages 0, 0, 1, 0 give three
        // runs that start at 0, 2 and 3 with 2, 1 and 1 quads.
        if (runs_.empty() || runs_.back().page != quadPages_[k])
            runs_.push_back({quadPages_[k], k, 0});
        ++runs_.back().count;
    }
    setContentSize(size);
}

namespace {
// The comparison is exact, so the smallest movement rebuilds the drawn quads.
bool sameTransform(const AffineTransform& x, const AffineTransform& y) {
    return x.a == y.a && x.b == y.b && x.c == y.c && x.d == y.d && x.tx == y.tx && x.ty == y.ty;
}
}  // namespace

// Shared by all labels and read at each draw, so a change shows at the next draw without a new
// layout.
float Label::minimumTextSize_ = 0;

float Label::getScreenTextSize(const AffineTransform& transform) const {
    if (!font_) return 0;
    const View* view = Director::getInstance()->getView();
    const float cssPerPoint = view ? view->getCssPixelsPerPoint() : 1.0f;
    // The determinant is the factor by which areas grow, and its root is the mean scale. Rotation
    // and mirroring do not affect it, and a stretch of 2 by 0.5 counts as 1. An em of 20 at scale
    // 0.5 with 2 CSS pixels per point gives 20.
    const float pointsPerUnit = std::sqrt(std::fabs(transform.a * transform.d - transform.b * transform.c));
    return font_->getSize() * pointsPerUnit * cssPerPoint;
}

void Label::draw(Renderer& renderer, const AffineTransform& nodeTransform, float globalZ) {
    if (quads_.empty() || !font_) return;
    // Text below the smallest readable size grows about the anchor point until it reaches it;
    // the label's content size and layout stay as they are.
    AffineTransform transform = nodeTransform;
    if (minimumTextSize_ > 0) {
        const float shown = getScreenTextSize(nodeTransform);
        // A label scaled to nothing shows 0. It is left alone, which also avoids the division by
        // zero below.
        if (shown > 0 && shown < minimumTextSize_) {
            // With a minimum of 12 and a shown size of 8, the label grows by 1.5.
            const float grow = minimumTextSize_ / shown;
            // The anchor is a fraction of the content size, so 0.5 of a width of 100 puts the
            // pivot at x = 50 in node space.
            const Vec2 pivot(anchorPoint_.x * contentSize_.width, anchorPoint_.y * contentSize_.height);
            // Read from the right: the pivot moves to the origin, the text grows there and moves
            // back, and then the node's own transform applies. The anchor point thus stays where
            // it was on screen.
            transform = nodeTransform * AffineTransform::translation(pivot.x, pivot.y) *
                        AffineTransform::scaling(grow, grow) *
                        AffineTransform::translation(-pivot.x, -pivot.y);
        }
    }
    // The colour is multiplied by its opacity here because the quads are submitted with the
    // premultiplied blend below.
    const Color4B color = premultipliedColor(displayedColor_, displayedOpacity_);
    // A label that neither moved nor changed colour or text submits what it drew last frame.
    if (!drawnValid_ || drawnColor_ != color || !sameTransform(drawnTransform_, transform)) {
        drawn_.resize(quads_.size());
        for (std::size_t k = 0; k < quads_.size(); ++k) {
            Quad& q = drawn_[k];
            // Starts from the untouched node-space quads each time, so tints and transforms do not
            // build up from frame to frame.
            q = transformQuad(quads_[k], transform);
            q.tl.color = q.bl.color = q.tr.color = q.br.color = color;
        }
        drawnValid_ = true;
        // This is the transform after any growth, so a new minimum text size that alters the
        // drawing also fails the comparison above.
        drawnTransform_ = transform;
        drawnColor_ = color;
    }
    // Runs index drawn_ just as they index quads_, since both hold the same glyphs in the same
    // order.
    for (const PageRun& run : runs_)
        renderer.addQuads(font_->getPageTexture(run.page), BlendFunc::kPremultiplied,
                          drawn_.data() + run.first, run.count, globalZ);
}

}  // namespace bw
