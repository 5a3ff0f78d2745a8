// The texture cache: one texture per image file, loaded on first use and kept until purged.
// Owns: the loaded textures (retained), keyed by full path. Does not own the lookup of names
// (FileUtils) or the decoding (Texture2D).
#pragma once

#include <cstddef>
#include <string>
#include <unordered_map>

#include "engine/Ref.h"
#include "engine/Texture2D.h"

namespace bw {

class TextureCache {
  public:
    static TextureCache* getInstance();

    // The texture of an image file, found along the search paths (or at an absolute path);
    // loaded and kept on first use. Null when the file is missing or does not decode (logged).
    Texture2D* addImage(const std::string& fileName);
    // Keeps a texture made elsewhere under a key of the caller's choosing.
    void addTexture(const std::string& key, Texture2D* texture);
    // A texture already in the cache, by the name it was added under or its full path.
    Texture2D* getTextureForKey(const std::string& key) const;
    void removeTexture(Texture2D* texture);
    void removeAllTextures();
    std::size_t getTextureCount() const { return textures_.size(); }

  private:
    TextureCache() = default;

    std::unordered_map<std::string, RefPtr<Texture2D>> textures_;  // by full path or key
    std::unordered_map<std::string, std::string> names_;           // name -> key
};

}  // namespace bw
