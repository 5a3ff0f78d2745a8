/*
 * Turns packs described by property lists into named sprite frames and hands them out by name. The
 * file route resolves the path, reads and parses the text, picks the texture and loads it, while
 * the text route starts at parsing with a texture given; both end in addFrames. That step works in
 * two passes, checking the whole pack before it stores a frame, so a bad entry leaves the cache as
 * it was. The frame map, the set of loaded packs and the set of names already reported missing are
 * kept in step by the methods that add and clear frames.
 */
#include "engine/SpriteFrame.h"

#include <utility>
#include <vector>

#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "engine/PropertyList.h"
#include "engine/TextureCache.h"

namespace bw {

// The returned frame is autoreleased, so a caller that wants to keep it has to retain it, as the
// cache does through its RefPtr map.
SpriteFrame* SpriteFrame::create(Texture2D* texture, const Rect& rect, bool rotated, Vec2 offset,
                                 Size originalSize) {
    auto* frame = new SpriteFrame();
    frame->texture_ = texture;
    frame->rect_ = rect;
    frame->rotated_ = rotated;
    frame->offset_ = offset;
    // An original size without two positive sides counts as not given; the frame is then treated
    // as untrimmed and takes the size of its rectangle.
    frame->originalSize_ =
        (originalSize.width > 0 && originalSize.height > 0) ? originalSize : rect.size;
    frame->autorelease();
    return frame;
}

// The copy shares the texture with this frame; no pixels are duplicated.
SpriteFrame* SpriteFrame::clone() const {
    return create(texture_.get(), rect_, rotated_, offset_, originalSize_);
}

// Built on the first call and not deleted, so the frames it holds are not released by a static
// destructor at program exit.
SpriteFrameCache* SpriteFrameCache::getInstance() {
    static SpriteFrameCache* cache = new SpriteFrameCache();
    return cache;
}

namespace {
// Plain values read from one pack entry. They wait here until the whole pack has passed its
// checks, and no SpriteFrame is built before that.
struct ParsedFrame {
    std::string name;
    Rect rect;
    bool rotated = false;
    Vec2 offset;
    Size originalSize;
};

// The string value of one of the keys (the packers' formats name the same field differently).
std::optional<std::string> stringOf(const PlistValue& dict,
                                    std::initializer_list<const char*> keys) {
    // Keys are tried in the order given, and one whose value is not a string is passed over in
    // favour of the next.
    for (const char* key : keys)
        if (const PlistValue* v = dict.find(key))
            if (auto s = v->asString()) return s;
    return std::nullopt;
}

// On failure `out` may be partly filled and `fault` holds the reason, so the caller must discard
// the frame. The rectangle is required; rotation, offset and source size may be missing.
bool parseFrame(const std::string& name, const PlistValue& dict, ParsedFrame* out,
                std::string* fault) {
    out->name = name;
    if (!dict.isDict()) {
        *fault = "frame \"" + name + "\" is not a dict";
        return false;
    }
    auto rectText = stringOf(dict, {"frame", "textureRect"});
    auto rect = rectText ? parsePlistRect(*rectText) : std::nullopt;
    // A missing rectangle and one that does not parse both arrive here as an empty optional. The
    // right and bottom edges are checked later in addFrames, where the texture size is known.
    if (!rect || rect->size.width <= 0 || rect->size.height <= 0 || rect->origin.x < 0 ||
        rect->origin.y < 0) {
        *fault = "frame \"" + name + "\" has no valid frame rectangle";
        return false;
    }
    out->rect = *rect;
    // If both keys are present the second one decides. A value that does not read as a bool counts
    // as not rotated.
    for (const char* key : {"rotated", "textureRotated"})
        if (const PlistValue* v = dict.find(key)) out->rotated = v->asBool().value_or(false);
    if (auto offsetText = stringOf(dict, {"offset", "spriteOffset"})) {
        auto offset = parsePlistPoint(*offsetText);
        if (!offset) {
            *fault = "frame \"" + name + "\" has a malformed offset";
            return false;
        }
        out->offset = *offset;
    }
    // Without a source size the picture counts as untrimmed. A source size that is present but
    // malformed fails the frame and does not fall back to this.
    out->originalSize = rect->size;
    if (auto sizeText = stringOf(dict, {"sourceSize", "spriteSourceSize"})) {
        auto size = parsePlistSize(*sizeText);
        if (!size || size->width <= 0 || size->height <= 0) {
            *fault = "frame \"" + name + "\" has a malformed source size";
            return false;
        }
        out->originalSize = *size;
    }
    return true;
}
}  // namespace

// This route leaves loaded_ alone, so calling it again with the same source parses the text again
// and replaces the frames of the same names.
bool SpriteFrameCache::addSpriteFramesWithText(const std::string& text, Texture2D* texture,
                                               const std::string& sourceName, std::string* error) {
    std::string parseError;
    auto root = parsePropertyList(text, sourceName, &parseError);
    if (!root) {
        if (error) *error = parseError;
        logMessage(">>> sprite frames: %s", parseError.c_str());
        return false;
    }
    return addFrames(*root, texture, sourceName, error);
}

bool SpriteFrameCache::addFrames(const PlistValue& root, Texture2D* texture,
                                 const std::string& sourceName, std::string* error) {
    // Gives a fault to the caller if it asked for one, logs it, and returns false so that a check
    // can return the result directly.
    auto fail = [&](const std::string& message) {
        if (error) *error = message;
        logMessage(">>> sprite frames: %s", message.c_str());
        return false;
    };
    const PlistValue* frames = root.find("frames");
    if (!frames || !frames->isDict()) return fail(sourceName + ": no \"frames\" dict");
    if (!texture) return fail(sourceName + ": no texture for the pack");

    std::vector<ParsedFrame> parsed;
    parsed.reserve(frames->keys().size());
    const float texW = static_cast<float>(texture->getPixelsWide());
    const float texH = static_cast<float>(texture->getPixelsHigh());
    for (const std::string& name : frames->keys()) {
        ParsedFrame frame;
        std::string fault;
        if (!parseFrame(name, *frames->find(name), &frame, &fault))
            return fail(sourceName + ": " + fault);
        // A rotated frame lies across its rectangle in the texture.
        const float w = frame.rotated ? frame.rect.size.height : frame.rect.size.width;
        // For example, a rotated 30 by 50 frame at x 100 covers 50 texels across and 30 down, so
        // it needs a texture at least 150 wide.
        const float h = frame.rotated ? frame.rect.size.width : frame.rect.size.height;
        if (frame.rect.origin.x + w > texW || frame.rect.origin.y + h > texH)
            return fail(sourceName + ": frame \"" + name + "\" reaches outside its texture");
        parsed.push_back(std::move(frame));
    }
    // Nothing can be refused from here on. A name that is already held gets the new frame, while
    // code that retained the old one keeps it.
    for (const ParsedFrame& f : parsed) {
        frames_[f.name] = SpriteFrame::create(texture, f.rect, f.rotated, f.offset, f.originalSize);
        // Forgetting the earlier report means the name is logged again if it goes missing after a
        // later removal.
        reported_.erase(f.name);
    }
    return true;
}

// Packs are remembered by the name passed in, not by the resolved path, and a repeated call with
// that name returns before any file is read.
bool SpriteFrameCache::addSpriteFramesWithFile(const std::string& plistFile) {
    if (loaded_.count(plistFile)) return true;
    FileUtils* files = FileUtils::getInstance();
    const std::string path = files->fullPathForFilename(plistFile);
    if (path.empty()) return false;  // reported by FileUtils
    auto text = FileUtils::readFileAtPath(path);
    if (!text) {
        logMessage(">>> sprite frames: cannot read %s", path.c_str());
        return false;
    }
    std::string parseError;
    auto root = parsePropertyList(*text, path, &parseError);
    if (!root) {
        logMessage(">>> sprite frames: %s", parseError.c_str());
        return false;
    }
    // The texture the metadata names, else the pack's own name with .png.
    std::string textureName;
    if (const PlistValue* meta = root->find("metadata")) {
        textureName = meta->stringOr("textureFileName", "");
        if (textureName.empty()) textureName = meta->stringOr("realTextureFileName", "");
    }
    if (textureName.empty()) {
        // "hero.plist" gives "hero.png". With no dot the position is npos, substr keeps the whole
        // name, and "hero" also gives "hero.png".
        const auto dot = plistFile.find_last_of('.');
        textureName = plistFile.substr(0, dot) + ".png";
    }
    std::string texturePath = files->fullPathFromRelativeFile(textureName, path);
    // Nothing was found beside the pack, so the bare name goes to the texture cache.
    if (texturePath.empty()) texturePath = textureName;
    Texture2D* texture = TextureCache::getInstance()->addImage(texturePath);
    if (!texture) {
        logMessage(">>> sprite frames: %s: its texture %s cannot be loaded", path.c_str(),
                   textureName.c_str());
        return false;
    }
    if (!addFrames(*root, texture, path, nullptr)) return false;
    // Recorded last, so a load that failed at any earlier step can be tried again.
    loaded_.insert(plistFile);
    return true;
}

void SpriteFrameCache::addSpriteFrame(SpriteFrame* frame, const std::string& name) {
    if (!frame || name.empty()) return;
    frames_[name] = frame;
    reported_.erase(name);
}

// The pointer is borrowed from the cache; retain it if it must outlast a replacement or
// removeSpriteFrames.
SpriteFrame* SpriteFrameCache::getSpriteFrameByName(const std::string& name) {
    auto it = frames_.find(name);
    if (it != frames_.end()) return it->second.get();
    // insert reports true just for a name not yet in the set, which limits the log to one line
    // even when a lookup repeats each frame.
    if (reported_.insert(name).second)
        logMessage(">>> sprite frames: no frame named \"%s\" is loaded", name.c_str());
    return nullptr;
}

// The pack names must go together with the frames; otherwise addSpriteFramesWithFile would return
// true for a pack whose frames are gone.
void SpriteFrameCache::removeSpriteFrames() {
    frames_.clear();
    loaded_.clear();
    reported_.clear();
}

}  // namespace bw
