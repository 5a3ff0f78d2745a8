// Bitmap-font text (.fnt), read as the font loader reads it. A text is either refused naming the
// file, or gives a font whose metrics and glyphs are finite, whose glyphs lie on pages it has,
// and which answers every lookup.
#include <cmath>
#include <cstdint>
#include <string>

#include "EngineFuzz.h"
#include "engine/Label.h"
#include "engine/Log.h"
#include "engine/Ref.h"

namespace {

bool finite(float v) {
    return std::isfinite(v);
}

void check(const bw::BitmapFont& font, const std::string& text) {
    BW_FUZZ_CHECK(finite(font.getLineHeight()) && font.getLineHeight() > 0, "a bad line height");
    BW_FUZZ_CHECK(finite(font.getBase()), "a bad base");
    const std::size_t pages = font.getPageFiles().size();
    BW_FUZZ_CHECK(pages >= 1, "a font without pages");
    for (const std::string& file : font.getPageFiles())
        BW_FUZZ_CHECK(!file.empty(), "a page without a file");
    // Every byte value and a few code points beyond, paired with their neighbours.
    std::uint32_t previous = 0;
    for (std::uint32_t code = 0; code < 0x200; ++code) {
        const std::uint32_t c = code < 0x100 ? code : 0x10FF00u + code;
        if (const bw::BitmapFont::Glyph* g = font.findGlyph(c)) {
            BW_FUZZ_CHECK(g->page >= 0 && static_cast<std::size_t>(g->page) < pages,
                          "a glyph on a page the font does not have");
            BW_FUZZ_CHECK(g->rect.origin.x >= 0 && g->rect.origin.y >= 0 &&
                              g->rect.size.width >= 0 && g->rect.size.height >= 0,
                          "a glyph with a negative rectangle");
            BW_FUZZ_CHECK(finite(g->rect.size.width) && finite(g->rect.size.height) &&
                              finite(g->xOffset) && finite(g->yOffset) && finite(g->xAdvance),
                          "a glyph with a non-finite metric");
        }
        BW_FUZZ_CHECK(finite(font.getKerning(previous, c)), "a non-finite kerning");
        previous = c;
    }
    (void)text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    bwfuzz::silenceEngineLog();
    const bwfuzz::NothingOutlives nothingOutlives;
    const std::string text(reinterpret_cast<const char*>(data), size);
    {
        std::string error;
        bw::RefPtr<bw::BitmapFont> font(bw::BitmapFont::parse(text, "fuzz.fnt", &error));
        if (font)
            check(*font, text);
        else
            BW_FUZZ_CHECK(error.rfind("fuzz.fnt:", 0) == 0,
                          "a refusal that does not name the file");
    }
    return 0;
}
