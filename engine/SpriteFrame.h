// Sprite frames and the sprite-frame cache.
// A sprite frame is one picture inside a texture: its texel rectangle (y down from the top of
// the texture, in the size the picture has unrotated), whether it was packed turned 90°
// clockwise, the offset of its trimmed centre from the original centre (points, y up) and the
// original (untrimmed) size, which is the content size of a sprite showing it.
//
// The cache owns the frames of the packs loaded into it (retained, by frame name) and reports a
// name it does not hold once per name. A pack is an XML property list with a "frames" dict keyed
// by frame name and a "metadata" dict naming the texture, which is looked for beside the pack
// first, then along the search paths.
#pragma once

#include <cstddef>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "engine/Math.h"
#include "engine/Ref.h"
#include "engine/Texture2D.h"

namespace bw {

class PlistValue;

class SpriteFrame : public Ref {
  public:
    static SpriteFrame* create(Texture2D* texture, const Rect& rect, bool rotated = false,
                               Vec2 offset = Vec2(), Size originalSize = Size());
    SpriteFrame* clone() const;

    Texture2D* getTexture() const { return texture_.get(); }
    // Texels, y down, unrotated size.
    const Rect& getRect() const { return rect_; }
    bool isRotated() const { return rotated_; }
    const Vec2& getOffset() const { return offset_; }
    const Size& getOriginalSize() const { return originalSize_; }

  private:
    SpriteFrame() = default;

    RefPtr<Texture2D> texture_;
    Rect rect_;
    bool rotated_ = false;
    Vec2 offset_;
    Size originalSize_;
};

class SpriteFrameCache {
  public:
    static SpriteFrameCache* getInstance();

    // Loads a pack found along the search paths; its texture comes through the texture cache.
    // False (logged with the file and the fault) when the pack is missing or broken; a broken
    // pack adds no frames at all.
    bool addSpriteFramesWithFile(const std::string& plistFile);
    // The same from pack text already in memory, with the texture given.
    bool addSpriteFramesWithText(const std::string& plistText, Texture2D* texture,
                                 const std::string& sourceName, std::string* error = nullptr);
    void addSpriteFrame(SpriteFrame* frame, const std::string& name);

    // Null when the cache holds no such frame; each missing name is logged once.
    SpriteFrame* getSpriteFrameByName(const std::string& name);
    bool hasSpriteFrame(const std::string& name) const { return frames_.count(name) != 0; }
    std::size_t getSpriteFrameCount() const { return frames_.size(); }

    void removeSpriteFrames();
    bool isPackLoaded(const std::string& plistFile) const { return loaded_.count(plistFile) != 0; }

  private:
    SpriteFrameCache() = default;
    bool addFrames(const PlistValue& root, Texture2D* texture, const std::string& sourceName,
                   std::string* error);

    std::unordered_map<std::string, RefPtr<SpriteFrame>> frames_;
    std::unordered_set<std::string> loaded_;
    std::unordered_set<std::string> reported_;
};

}  // namespace bw
