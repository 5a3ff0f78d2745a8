// Shipped content: checks content/ against content/manifest.json and the name families
// the game builds at run time (colours, shapes, weapons, animation frames, ...), and that
// every file is sound: packs and particle files parse, PNGs decode, fonts name existing
// pages and glyphs, MP3s decode without clipping. Uses only decoders, never the generator.
#include <gtest/gtest.h>

#include <mpg123.h>
#include <nlohmann/json.hpp>
#include <pugixml.hpp>
#include <stb/stb_image.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// Without BW_SOURCE_DIR the path is relative to the working directory, so the tests must then run
// from the source root.
fs::path contentDir() {
    const char* root = std::getenv("BW_SOURCE_DIR");
    return fs::path(root ? root : ".") / "content";
}

// Parsed once, on first use, and shared by the tests. A file that cannot be opened gives a null
// value, while malformed JSON throws. The value is const, so looking up a key with [] never adds
// it: the key has to be there.
const json& manifest() {
    static const json m = [] {
        std::ifstream in(contentDir() / "manifest.json");
        return in ? json::parse(in) : json();
    }();
    return m;
}

struct Png {
    int w = 0, h = 0;
    std::vector<unsigned char> rgba;
    // Rows run one after another with four bytes a pixel, alpha last: in an image 10 wide, (2,1)
    // is byte (10 + 2) * 4 + 3 = 51. Nothing is range-checked, so callers test their rectangle
    // against the image first.
    unsigned char alpha(int x, int y) const { return rgba[(static_cast<size_t>(y) * w + x) * 4 + 3]; }
};

std::optional<Png> loadPng(const fs::path& p) {
    int w = 0, h = 0, n = 0;
    // The final 4 asks for RGBA whatever the file holds, so an alpha byte exists even for an
    // opaque PNG; n receives the file's own channel count and is not used.
    unsigned char* data = stbi_load(p.string().c_str(), &w, &h, &n, 4);
    if (!data) return std::nullopt;
    Png png{w, h, std::vector<unsigned char>(data, data + static_cast<size_t>(w) * h * 4)};
    stbi_image_free(data);
    return png;
}

// An XML property list dict as key -> node of the value element.
std::map<std::string, pugi::xml_node> dictEntries(pugi::xml_node dict) {
    // Relies on each key being followed directly by its value; pugixml drops the whitespace
    // between them by default. A null dict gives an empty map, and of two equal keys the later one
    // wins.
    std::map<std::string, pugi::xml_node> out;
    for (pugi::xml_node k = dict.child("key"); k; k = k.next_sibling("key")) {
        out[k.text().get()] = k.next_sibling();
    }
    return out;
}

struct Rect {
    int x = 0, y = 0, w = 0, h = 0;
};

// "{{x,y},{w,h}}" or "{w,h}" (then x = y = 0 and the pair lands in w, h).
std::optional<Rect> parseBraces(const std::string& s) {
    // Gathers runs of digits and minus signs and ignores the other characters except as
    // separators: "{{2,3},{40,50}}" gives 2, 3, 40, 50. A number is stored when the character
    // after it is read, so the closing brace is what completes the last one. Any count other than
    // two or four gives no result.
    std::vector<int> v;
    std::string num;
    for (char c : s) {
        if (c == '-' || (c >= '0' && c <= '9')) {
            num += c;
        } else if (!num.empty()) {
            v.push_back(std::stoi(num));
            num.clear();
        }
    }
    if (v.size() == 4) return Rect{v[0], v[1], v[2], v[3]};
    if (v.size() == 2) return Rect{0, 0, v[0], v[1]};
    return std::nullopt;
}

struct Frame {
    Rect rect;
    bool rotated = true;
    std::string offset, sourceColorRect, sourceSize;
};

struct Pack {
    std::string textureFile;
    int format = 0;
    Rect size;
    std::map<std::string, Frame> frames;
};

// Gives no pack, and a reason in *error, when the XML does not parse or a main dict is absent.
// Smaller gaps are let through as values that the pack test then refuses, so one bad frame does
// not hide the others.
std::optional<Pack> loadPack(const fs::path& plist, std::string* error) {
    pugi::xml_document doc;
    pugi::xml_parse_result r = doc.load_file(plist.string().c_str());
    if (!r) {
        *error = std::string("XML: ") + r.description();
        return std::nullopt;
    }
    auto root = dictEntries(doc.child("plist").child("dict"));
    // Has to come before the [] lookups below, which would add an absent key with a null node.
    if (!root.count("frames") || !root.count("metadata")) {
        *error = "no frames or metadata dict";
        return std::nullopt;
    }
    Pack pack;
    auto meta = dictEntries(root["metadata"]);
    pack.format = meta["format"].text().as_int();
    pack.textureFile = meta["textureFileName"].text().get();
    // An unreadable size becomes 0 x 0, which no decoded texture can equal.
    pack.size = parseBraces(meta["size"].text().get()).value_or(Rect{});
    for (auto& [name, node] : dictEntries(root["frames"])) {
        auto f = dictEntries(node);
        Frame fr;
        // An unreadable rectangle gets a negative corner and no area, so it fails the test for
        // lying inside the texture.
        fr.rect = parseBraces(f["frame"].text().get()).value_or(Rect{-1, -1, 0, 0});
        // A plist boolean is an element named true or false, so the name is read and not the text.
        // A missing key has an empty name and counts as rotated, which the pack test rejects.
        fr.rotated = std::string(f["rotated"].name()) != "false";
        fr.offset = f["offset"].text().get();
        fr.sourceColorRect = f["sourceColorRect"].text().get();
        fr.sourceSize = f["sourceSize"].text().get();
        pack.frames[name] = fr;
    }
    return pack;
}

// A name listed in two packs appears once here; the pack test looks for such duplicates itself.
std::set<std::string> allManifestFrames() {
    std::set<std::string> names;
    for (auto& [pack, p] : manifest()["packs"].items()) {
        for (auto& [name, size] : p["frames"].items()) names.insert(name);
    }
    return names;
}

// The pattern must hold exactly one int conversion: "%04d" with 7 gives "0007". Results longer
// than 255 characters are cut.
std::string fmt(const char* pattern, int v) {
    char buf[256];
    std::snprintf(buf, sizeof buf, pattern, v);
    return buf;
}

// The same for a pattern with one %s.
std::string fmt(const char* pattern, const std::string& v) {
    char buf[256];
    std::snprintf(buf, sizeof buf, pattern, v.c_str());
    return buf;
}

}  // namespace

TEST(ContentManifest, Loads) {
    // A fatal assertion, because the [] lookup at the end of this test throws on a null manifest.
    ASSERT_FALSE(manifest().is_null()) << "cannot read " << (contentDir() / "manifest.json");
    for (const char* key : {"packs", "fonts", "sounds", "musics", "particles"}) {
        EXPECT_TRUE(manifest().contains(key)) << key;
    }
    EXPECT_EQ(manifest()["packs"].size(), 3u);
}

// The names the game composes from patterns must all be listed, so a missing family
// shows up here even if the manifest and the packs agree with each other.
TEST(ContentManifest, HoldsEveryPatternFamily) {
    const std::set<std::string> names = allManifestFrames();
    std::vector<std::string> want;
    // Seven colours in three looks each, 21 names in all.
    for (int c = 0; c <= 6; ++c) {
        for (const char* p : {"playing/container/element/%d.png", "playing/container/element_glow/%d.png",
                              "playing/container/element_attack/%d.png"}) {
            want.push_back(fmt(p, c));
        }
    }
    for (const char* s : {"c", "caret", "check", "line", "pig_tail", "taurus", "three_backward", "v", "circle", "f",
                          "m", "p", "phi", "s", "six", "z", "square", "triangle", "l", "star"}) {
        want.push_back(fmt("playing/shape/%s.png", std::string(s)));
    }
    for (const char* w :
         {"weapon_l1_sword", "weapon_l1_sword_black", "weapon_l1_dagger", "weapon_l1_darkness_sword",
          "weapon_l2_bastard_sword", "weapon_l2_normal_sabre", "weapon_l2_emerald_dagger", "weapon_l2_katana",
          "weapon_l2_kukri", "weapon_l3_blade", "weapon_l3_great_falchion", "weapon_l3_rapier",
          "weapon_l3_special_sabre", "weapon_l3_claw", "weapon_l4_strange_sword", "weapon_l4_sun_sword",
          "weapon_l4_super_chakram", "weapon_l4_great_sword_green"}) {
        want.push_back(fmt("playing/weapons/%s.png", std::string(w)));
        want.push_back(fmt("playing/weapons_small/%s.png", std::string(w)));
    }
    for (const char* s : {"rotate", "double_shot", "triple_shot", "laser_beam", "fork_lightning", "explosion",
                          "bounce_attack", "penetrate", "medium_penetrate", "super_penetrate", "poison",
                          "life_steal", "low_critical", "medium_critical", "high_critical", "super_critical",
                          "instant_death"}) {
        want.push_back(fmt("playing/weapon_skills/%s.png", std::string(s)));
    }
    want.push_back("lightning/custom_lightning.png");
    for (int t = 1; t <= 6; ++t) want.push_back(fmt("lightning/custom_lightning_%d.png", t));
    // Frames count from 0 and are padded to four digits, 0000 to 0019, unlike the numbered
    // families around them, which start at 1 and are not padded.
    for (int i = 0; i < 20; ++i) {
        want.push_back(fmt("animation/earn_jewel_fire/anim_toon_explosion_%04d.png", i));
        want.push_back(fmt("animation/smoke_puff_up/anim_smoke_puff_up_%04d.png", i));
    }
    for (int i = 1; i <= 7; ++i) want.push_back(fmt("compressed/promotion/ad_%d.png", i));
    for (const std::string& n : want) EXPECT_TRUE(names.count(n)) << "manifest lacks " << n;

    // Every button has its pressed twin; the sound and music toggles are plain sprites.
    for (const std::string& n : names) {
        // Searching backwards from position 0 can match only at the very start, so both calls are
        // prefix tests.
        const bool button = n.rfind("buttons/", 0) == 0 || n.rfind("compressed/promotion/btn_", 0) == 0;
        // The variants are skipped as well, or a name ending in "_clicked.png" would be asked for
        // a "_clicked_clicked.png" of its own.
        if (!button || n.find("_clicked") != std::string::npos || n.find("_disabled") != std::string::npos ||
            n.find("_on.png") != std::string::npos || n.find("_off.png") != std::string::npos) {
            continue;
        }
        // Cuts the four characters of ".png" and puts the suffix before it: "buttons/a.png" needs
        // "buttons/a_clicked.png".
        const std::string twin = n.substr(0, n.size() - 4) + "_clicked.png";
        EXPECT_TRUE(names.count(twin)) << n << " has no " << twin;
    }
}

TEST(ContentPacks, EveryFrameIsInItsPackAndInsideTheTexture) {
    const int maxSide = manifest()["limits"]["maxTextureSide"].get<int>();
    // Kept outside the loop so that it spans the packs; a name used twice is ambiguous to anything
    // that looks frames up by name alone.
    std::set<std::string> seen;
    for (auto& [packName, p] : manifest()["packs"].items()) {
        SCOPED_TRACE(packName);
        const fs::path dir = contentDir() / p["folder"].get<std::string>();
        std::string error;
        auto pack = loadPack(dir / (packName + ".plist"), &error);
        // Fatal, since the pack is dereferenced from here on; it also ends the test for the packs
        // not yet visited.
        ASSERT_TRUE(pack) << error;
        EXPECT_EQ(pack->format, 2);
        EXPECT_EQ(pack->textureFile, packName + ".png");
        auto png = loadPng(dir / pack->textureFile);
        ASSERT_TRUE(png) << "texture does not decode: " << stbi_failure_reason();
        EXPECT_EQ(pack->size.w, png->w);
        EXPECT_EQ(pack->size.h, png->h);
        EXPECT_LE(std::max(png->w, png->h), maxSide);
        // Together with the lookup of each manifest name below, equal counts mean equal sets. A
        // frame that is only in the plist shows up here and nowhere else.
        EXPECT_EQ(pack->frames.size(), p["frames"].size()) << "pack and manifest list different frames";

        std::vector<Rect> rects;
        for (auto& [name, size] : p["frames"].items()) {
            EXPECT_TRUE(seen.insert(name).second) << name << " is in two packs";
            auto it = pack->frames.find(name);
            if (it == pack->frames.end()) {
                ADD_FAILURE() << "missing frame " << name;
                continue;
            }
            const Frame& f = it->second;
            const Rect& r = f.rect;
            const int w = size[0].get<int>(), h = size[1].get<int>();
            EXPECT_EQ(r.w, w) << name;
            EXPECT_EQ(r.h, h) << name;
            EXPECT_FALSE(f.rotated) << name;
            EXPECT_EQ(f.offset, "{0,0}") << name;
            // Compared as text, so the spelling counts too: a 40 x 50 frame must say "{40,50}" and
            // "{{0,0},{40,50}}" without spaces. With the zero offset this means that no
            // transparent border was trimmed away.
            char whole[64], rect[64];
            std::snprintf(whole, sizeof whole, "{%d,%d}", w, h);
            std::snprintf(rect, sizeof rect, "{{0,0},{%d,%d}}", w, h);
            EXPECT_EQ(f.sourceSize, whole) << name;
            EXPECT_EQ(f.sourceColorRect, rect) << name;
            // The right and bottom edges are exclusive: in a texture 1024 wide, x = 1000 with
            // width 24 just fits and width 25 does not.
            const bool inside = r.x >= 0 && r.y >= 0 && r.w > 0 && r.h > 0 && r.x + r.w <= png->w && r.y + r.h <= png->h;
            EXPECT_TRUE(inside) << name << " lies outside the texture";
            // The scan below would read pixels beyond the image. The frame also stays out of the
            // overlap check.
            if (!inside) continue;
            // A frame drawn as nothing at all is a broken drawing.
            bool visible = false;
            // Both loops stop at the first pixel with some alpha, so only a blank frame is scanned
            // in full.
            for (int y = r.y; y < r.y + r.h && !visible; ++y) {
                for (int x = r.x; x < r.x + r.w && !visible; ++x) visible = png->alpha(x, y) > 0;
            }
            EXPECT_TRUE(visible) << name << " is fully transparent";
            rects.push_back(r);
        }
        // Starting j after i compares each pair once and no frame with itself.
        for (size_t i = 0; i < rects.size(); ++i) {
            for (size_t j = i + 1; j < rects.size(); ++j) {
                const Rect &a = rects[i], &b = rects[j];
                // Strict comparisons let neighbours touch: a frame covering x 0 to 10 and one
                // starting at x = 10 do not overlap, as 10 < 10 is false.
                const bool overlap = a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
                EXPECT_FALSE(overlap) << "frames overlap at " << a.x << "," << a.y << " and " << b.x << "," << b.y;
            }
        }
    }
}

TEST(ContentPacks, LoaderRejectsBrokenPlist) {
    const fs::path dir = fs::temp_directory_path() / "bw_content_test";
    fs::create_directories(dir);
    // One case for each way the loader can refuse: the first leaves its elements open, so the XML
    // fails to parse; the second is well formed but has no metadata dict.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"truncated.plist", "<plist version=\"1.0\"><dict><key>frames</key><dict>"},
        {"nometa.plist", "<plist version=\"1.0\"><dict><key>frames</key><dict/></dict></plist>"},
    };
    for (auto& [file, text] : cases) {
        // The temporary stream closes at the end of this statement, so the text is on disk before
        // the loader opens the file.
        std::ofstream(dir / file) << text;
        std::string error;
        EXPECT_FALSE(loadPack(dir / file, &error)) << file;
        EXPECT_FALSE(error.empty()) << file;
    }
    fs::remove_all(dir);
}

namespace {

struct Font {
    int lineHeight = 0, base = 0, scaleW = 0, scaleH = 0, pages = 0;
    std::string pageFile;
    std::map<int, Rect> chars;
    // Stays -1 when the file has no "kernings" line. The font test compares it with the number of
    // pairs found, so a font without kerning must still declare a count of 0.
    int kerningCount = -1;
    int kerningLines = 0;
};

// Value of key=... in one line of a text .fnt ("file" may be quoted).
std::string fntField(const std::string& line, const std::string& key) {
    // The leading space makes the whole key match: "id" is not found at the end of a longer key
    // such as "grid=". It also means that a field must have a space before it.
    const std::string probe = " " + key + "=";
    size_t at = line.find(probe);
    if (at == std::string::npos) return {};
    at += probe.size();
    // A quoted value may contain spaces, so it runs to the closing quote, or to the end of the
    // line if there is none.
    if (at < line.size() && line[at] == '"') {
        size_t end = line.find('"', at + 1);
        return line.substr(at + 1, end == std::string::npos ? std::string::npos : end - at - 1);
    }
    // A plain value ends at the next space: in "common lineHeight=64 base=50" the key lineHeight
    // gives "64", and base, being last, takes the rest of the line.
    size_t end = line.find(' ', at);
    return line.substr(at, end == std::string::npos ? std::string::npos : end - at);
}

// An absent field reads as -1, apart from a real 0; a value that is not a number reads as 0.
int fntInt(const std::string& line, const std::string& key) {
    const std::string v = fntField(line, key);
    return v.empty() ? -1 : std::atoi(v.c_str());
}

// Goes line by line and picks out the tags it knows. A file that cannot be opened gives the
// defaults, with an empty page name and no glyphs, and not an error.
Font loadFont(const fs::path& p) {
    Font f;
    std::ifstream in(p);
    std::string line;
    while (std::getline(in, line)) {
        // The whole first word is compared, which keeps "char" apart from the "chars" count line
        // and "kerning" from "kernings".
        const std::string tag = line.substr(0, line.find(' '));
        if (tag == "common") {
            f.lineHeight = fntInt(line, "lineHeight");
            f.base = fntInt(line, "base");
            f.scaleW = fntInt(line, "scaleW");
            f.scaleH = fntInt(line, "scaleH");
            f.pages = fntInt(line, "pages");
        } else if (tag == "page") {
            f.pageFile = fntField(line, "file");
        } else if (tag == "char") {
            // A repeated id replaces the earlier glyph.
            f.chars[fntInt(line, "id")] =
                Rect{fntInt(line, "x"), fntInt(line, "y"), fntInt(line, "width"), fntInt(line, "height")};
        } else if (tag == "kernings") {
            f.kerningCount = fntInt(line, "count");
        } else if (tag == "kerning") {
            ++f.kerningLines;
        }
    }
    return f;
}

}  // namespace

// Where the game finds a file by its bare name: beside the font, else in the pack folders.
fs::path findOnSearchPaths(const std::string& name) {
    // The font folder comes first, so a page there wins over one of the same name in a pack
    // folder. An empty path means that none of the folders has the file.
    std::vector<fs::path> folders{contentDir() / manifest()["fonts"]["folder"].get<std::string>()};
    for (auto& [packName, p] : manifest()["packs"].items())
        folders.push_back(contentDir() / p["folder"].get<std::string>());
    for (const fs::path& folder : folders)
        if (fs::exists(folder / name)) return folder / name;
    return {};
}

// Edges that only touch do not count. A rectangle of zero width strictly inside another still
// does, so callers leave empty ones out.
bool overlaps(const Rect& a, const Rect& b) {
    return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

// Labels are drawn from the sprites' own sheet, so that they batch with them: every font's
// glyphs lie in the texture of one pack, clear of its frames and of each other.
TEST(ContentFonts, EveryGlyphLiesInTheSpriteSheetClearOfItsFrames) {
    std::string pageFile;
    // Glyphs of all the fonts and then the pack's frames go into one list, each with a label for
    // the message, so a single pairwise pass covers glyph against glyph, glyph against frame and
    // frame against frame.
    std::vector<std::pair<std::string, Rect>> taken;
    for (const auto& file : manifest()["fonts"]["files"]) {
        const Font f = loadFont(contentDir() / manifest()["fonts"]["folder"].get<std::string>() /
                                file.get<std::string>());
        // The first font sets the page that the others are held to.
        if (pageFile.empty()) pageFile = f.pageFile;
        EXPECT_EQ(f.pageFile, pageFile) << file << ": every font on the same page";
        // Glyphs without width, as a space may be, take no room on the page and are left out.
        for (const auto& [c, r] : f.chars)
            if (r.w > 0) taken.emplace_back(file.get<std::string>() + " glyph " + std::to_string(c), r);
    }
    bool found = false;
    // Goes from the page's file name to the pack whose texture it is; the glyph and frame
    // rectangles can be compared only because they refer to the same image.
    for (auto& [packName, p] : manifest()["packs"].items()) {
        if (packName + ".png" != pageFile) continue;
        found = true;
        std::string error;
        auto pack = loadPack(contentDir() / p["folder"].get<std::string>() / (packName + ".plist"), &error);
        ASSERT_TRUE(pack) << error;
        for (const auto& [name, frame] : pack->frames) taken.emplace_back(name, frame.rect);
    }
    ASSERT_TRUE(found) << pageFile << " is the texture of no pack";
    for (std::size_t i = 0; i < taken.size(); ++i)
        for (std::size_t j = i + 1; j < taken.size(); ++j)
            EXPECT_FALSE(overlaps(taken[i].second, taken[j].second)) << taken[i].first << " and " << taken[j].first;
}

TEST(ContentFonts, EveryFontHasItsPageAndAllPrintableAscii) {
    const fs::path dir = contentDir() / manifest()["fonts"]["folder"].get<std::string>();
    for (const auto& file : manifest()["fonts"]["files"]) {
        const std::string name = file.get<std::string>();
        SCOPED_TRACE(name);
        ASSERT_TRUE(fs::exists(dir / name));
        const Font f = loadFont(dir / name);
        EXPECT_EQ(f.pages, 1);
        EXPECT_GT(f.lineHeight, 0);
        EXPECT_GT(f.base, 0);
        EXPECT_LE(f.base, f.lineHeight);
        // The declared count must equal the pairs actually listed.
        EXPECT_EQ(f.kerningCount, f.kerningLines);
        ASSERT_FALSE(f.pageFile.empty());
        // The font names its page without a folder, and the page may lie with a pack and not
        // beside the font.
        const fs::path pagePath = findOnSearchPaths(f.pageFile);
        ASSERT_FALSE(pagePath.empty()) << f.pageFile << " is in no content folder";
        auto page = loadPng(pagePath);
        ASSERT_TRUE(page) << f.pageFile << " does not decode";
        // Glyph positions are given in a page of the declared size, so a page rescaled on its own
        // would shift every glyph.
        EXPECT_EQ(page->w, f.scaleW);
        EXPECT_EQ(page->h, f.scaleH);
        // Codes 32 to 126, the 95 printable ASCII characters; 127 is a control code.
        for (int c = 32; c < 127; ++c) {
            auto it = f.chars.find(c);
            if (it == f.chars.end()) {
                ADD_FAILURE() << "no glyph for '" << static_cast<char>(c) << "'";
                continue;
            }
            const Rect& r = it->second;
            EXPECT_TRUE(r.x >= 0 && r.y >= 0 && r.x + r.w <= page->w && r.y + r.h <= page->h) << "glyph " << c;
            // A space needs its entry but may have an empty rectangle.
            if (c != ' ') {
                EXPECT_GT(r.w, 0) << "glyph " << c;
                EXPECT_GT(r.h, 0) << "glyph " << c;
            }
        }
        // Labels are shown at scales up to 1.0; a smaller source glyph would be blown up.
        ASSERT_TRUE(f.chars.count('M'));
        EXPECT_GE(f.chars.at('M').h, 40) << "font too small to stay crisp at scale 1";
    }
}

TEST(ContentParticles, EveryParticleFileParsesAndNamesItsTexture) {
    const fs::path dir = contentDir() / manifest()["particles"]["folder"].get<std::string>();
    const std::set<std::string> frames = allManifestFrames();
    const std::vector<std::string> required = {
        "maxParticles", "duration", "particleLifespan", "particleLifespanVariance", "angle", "angleVariance",
        "speed", "speedVariance", "gravityx", "gravityy", "radialAcceleration", "radialAccelVariance",
        "tangentialAcceleration", "tangentialAccelVariance", "startParticleSize", "startParticleSizeVariance",
        "finishParticleSize", "finishParticleSizeVariance", "startColorRed", "startColorGreen", "startColorBlue",
        "startColorAlpha", "startColorVarianceRed", "startColorVarianceGreen", "startColorVarianceBlue",
        "startColorVarianceAlpha", "finishColorRed", "finishColorGreen", "finishColorBlue", "finishColorAlpha",
        "finishColorVarianceRed", "finishColorVarianceGreen", "finishColorVarianceBlue",
        "finishColorVarianceAlpha", "sourcePositionVariancex", "sourcePositionVariancey", "blendFuncSource",
        "blendFuncDestination", "emitterType", "textureFileName"};
    // OpenGL's blend factors: GL_ZERO, GL_ONE, and the run from GL_SRC_COLOR (0x300) to
    // GL_ONE_MINUS_DST_COLOR (0x307). A file that writes 770 means 0x302, GL_SRC_ALPHA.
    const std::set<int> blendEnums = {0, 1, 0x300, 0x301, 0x302, 0x303, 0x304, 0x305, 0x306, 0x307};
    for (auto& [file, frame] : manifest()["particles"]["files"].items()) {
        SCOPED_TRACE(file);
        // The game also takes the texture from this sprite frame.
        EXPECT_TRUE(frames.count(frame.get<std::string>())) << frame;
        pugi::xml_document doc;
        ASSERT_TRUE(doc.load_file((dir / file).string().c_str()));
        auto d = dictEntries(doc.child("plist").child("dict"));
        // Must come before the [] lookups below, which add absent keys. Those read as 0, and 0
        // would pass for the emitter type and the blend factors, so this is the check that catches
        // a missing key there.
        for (const std::string& key : required) EXPECT_TRUE(d.count(key)) << "missing key " << key;
        EXPECT_GT(d["maxParticles"].text().as_int(), 0);
        EXPECT_GT(d["particleLifespan"].text().as_double(), 0.0);
        EXPECT_EQ(d["emitterType"].text().as_int(), 0);
        EXPECT_TRUE(blendEnums.count(d["blendFuncSource"].text().as_int()));
        EXPECT_TRUE(blendEnums.count(d["blendFuncDestination"].text().as_int()));
        for (const char* c : {"startColorRed", "startColorAlpha", "finishColorRed", "finishColorAlpha"}) {
            // The fallback of -1 lies outside the range, so an empty value fails and is not taken
            // for a valid 0.
            const double v = d[c].text().as_double(-1);
            EXPECT_TRUE(v >= 0.0 && v <= 1.0) << c;
        }
        // Looked for beside the particle file, and separate from the sprite frame checked above:
        // both must exist.
        auto tex = loadPng(dir / d["textureFileName"].text().get());
        EXPECT_TRUE(tex) << "texture " << d["textureFileName"].text().get() << " does not decode";
    }
}

namespace {

struct Decoded {
    bool ok = false;
    std::string error;
    long rate = 0;
    int channels = 0;
    std::vector<float> samples;  // interleaved, -1..1
};

// Decodes the whole file into memory. The handle's deleter runs on every return; on failure ok
// stays false and error says why.
Decoded decodeMp3(const fs::path& p) {
    Decoded out;
    int err = MPG123_OK;
    std::unique_ptr<mpg123_handle, void (*)(mpg123_handle*)> mh(mpg123_new(nullptr, &err), mpg123_delete);
    if (!mh) {
        out.error = mpg123_plain_strerror(err);
        return out;
    }
    mpg123_param(mh.get(), MPG123_ADD_FLAGS, MPG123_QUIET, 0);
    // Clears the accepted output formats, after which only 16-bit ones are allowed. The read loop
    // depends on this when it treats the bytes as shorts.
    mpg123_format_none(mh.get());
    for (long rate : {22050L, 24000L, 32000L, 44100L, 48000L}) {
        mpg123_format(mh.get(), rate, MPG123_MONO | MPG123_STEREO, MPG123_ENC_SIGNED_16);
    }
    if (mpg123_open(mh.get(), p.string().c_str()) != MPG123_OK) {
        out.error = mpg123_strerror(mh.get());
        return out;
    }
    int enc = 0;
    // Fills in the rate and channel count, which the duration and the loudness window are worked
    // out from.
    if (mpg123_getformat(mh.get(), &out.rate, &out.channels, &enc) != MPG123_OK) {
        out.error = mpg123_strerror(mh.get());
        mpg123_close(mh.get());
        return out;
    }
    std::vector<unsigned char> buf(16384);
    for (;;) {
        size_t got = 0;
        const int r = mpg123_read(mh.get(), buf.data(), buf.size(), &got);
        const auto* s = reinterpret_cast<const short*>(buf.data());
        // Samples are stored before the status is looked at, since a read can deliver bytes along
        // with its final status. Each takes two bytes, and dividing by 32768 maps -32768 to -1 and
        // 16384 to 0.5.
        for (size_t i = 0; i < got / 2; ++i) out.samples.push_back(s[i] / 32768.0f);
        if (r == MPG123_DONE) break;
        // Announces an output format and is no error, so reading goes on.
        if (r == MPG123_NEW_FORMAT) continue;
        if (r != MPG123_OK) {
            out.error = mpg123_strerror(mh.get());
            mpg123_close(mh.get());
            return out;
        }
    }
    mpg123_close(mh.get());
    // A file that decodes to nothing counts as a failure, so callers that saw ok have at least one
    // sample.
    out.ok = !out.samples.empty();
    if (!out.ok) out.error = "no audio";
    return out;
}

// RMS of the loudest 100 ms, in dB full scale: how loud a sound is at its strongest.
double loudestDb(const Decoded& d) {
    // Samples are interleaved, so 100 ms of 44100 Hz stereo is 4410 * 2 = 8820 values.
    const size_t win = static_cast<size_t>(d.rate / 10) * d.channels;
    // Running sums: sq[i] is the sum of the squares of the first i samples, hence the extra
    // element. The energy of a window is then one subtraction, however long it is. Samples 0.5 and
    // 0.5 give 0, 0.25, 0.5.
    std::vector<double> sq(d.samples.size() + 1, 0.0);
    for (size_t i = 0; i < d.samples.size(); ++i) sq[i + 1] = sq[i] + double(d.samples[i]) * d.samples[i];
    double best = 0;
    // A sound no longer than the window is averaged over its own length, so a short click is not
    // diluted with silence.
    if (d.samples.size() <= win) {
        best = sq.back() / std::max<size_t>(1, d.samples.size());
    } else {
        // i is the end of the window, which moves on one value at a time.
        for (size_t i = win; i < sq.size(); ++i) best = std::max(best, (sq[i] - sq[i - win]) / win);
    }
    // The factor is 10 and not 20 because best is a mean of squares: a steady 0.5 gives 0.25,
    // about -6 dB. The floor keeps silence at -120 dB where the logarithm of 0 would be minus
    // infinity.
    return 10.0 * std::log10(std::max(best, 1e-12));
}

}  // namespace

TEST(ContentSounds, EverySoundDecodesWithoutClippingAtSimilarLoudness) {
#if MPG123_API_VERSION < 46
    // Older mpg123 has to be initialised before a handle is made; newer releases do it themselves.
    mpg123_init();
#endif
    // Holds effects only; music is not compared with them.
    std::vector<double> effectLoudness;
    for (const char* group : {"sounds", "musics"}) {
        const fs::path dir = contentDir() / manifest()[group]["folder"].get<std::string>();
        for (const auto& file : manifest()[group]["files"]) {
            const std::string name = file.get<std::string>();
            SCOPED_TRACE(name);
            const Decoded d = decodeMp3(dir / name);
            ASSERT_TRUE(d.ok) << d.error;
            // Divides by the channels too: 88200 interleaved stereo values at 44100 Hz last one
            // second.
            const double seconds = double(d.samples.size()) / d.channels / d.rate;
            float peak = 0;
            for (float s : d.samples) peak = std::max(peak, std::fabs(s));
            // A sample of 32736 or more in either direction fails, so audio that merely reaches
            // full scale is treated as clipped.
            EXPECT_LT(peak, 0.999f) << "clips";
            EXPECT_GT(peak, 0.05f) << "nearly silent";
            if (std::string(group) == "musics") {
                EXPECT_GE(seconds, 15.0) << "a loop this short gets tiresome";
            } else {
                EXPECT_GT(seconds, 0.02);
                EXPECT_LT(seconds, 3.0) << "effects are short";
                effectLoudness.push_back(loudestDb(d));
            }
        }
    }
    // With no effects, minmax_element would return end iterators, which must not be dereferenced.
    ASSERT_FALSE(effectLoudness.empty());
    const auto [lo, hi] = std::minmax_element(effectLoudness.begin(), effectLoudness.end());
    // 6 dB is about a factor of two in amplitude between the loudest and the quietest effect.
    EXPECT_LT(*hi - *lo, 6.0) << "effects differ too much in loudness";
}

TEST(ContentSounds, DecoderReportsABrokenFile) {
    const fs::path p = fs::temp_directory_path() / "bw_content_not_an.mp3";
    std::ofstream(p) << "this is not audio";
    // Plain text has no MPEG frame to lock on to, so the decoder must report failure and not
    // return an empty success.
    const Decoded d = decodeMp3(p);
    EXPECT_FALSE(d.ok);
    fs::remove(p);
}

TEST(ContentBudget, TotalShippedSizeStaysUnderTheLimit) {
    uintmax_t total = 0;
    for (const auto& e : fs::recursive_directory_iterator(contentDir())) {
        if (!e.is_regular_file()) continue;
        // Relative and with forward slashes on every platform, so the comparisons below hold on
        // Windows too.
        const std::string rel = fs::relative(e.path(), contentDir()).generic_string();
        // Only a src folder at the top of content is left out; one deeper down counts towards the
        // total.
        if (rel.rfind("src/", 0) == 0 || rel == "manifest.json" || rel == "README.md") continue;
        total += e.file_size();
    }
    EXPECT_LT(total, manifest()["limits"]["maxTotalBytes"].get<uintmax_t>());
}
