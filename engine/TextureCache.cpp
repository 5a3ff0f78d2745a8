/*
 * Finds textures through two maps: one turns a caller's name into a key, the other holds the
 * texture under that key. A failed load stores nothing, so the next request tries again.
 */
#include "engine/TextureCache.h"

#include "engine/FileUtils.h"

namespace bw {

TextureCache* TextureCache::getInstance() {
    // Never destroyed: textures may still be released during static destruction.
    static TextureCache* cache = new TextureCache();
    return cache;
}

Texture2D* TextureCache::addImage(const std::string& fileName) {
    if (fileName.empty()) return nullptr;
    if (Texture2D* known = getTextureForKey(fileName)) return known;
    const std::string path = FileUtils::getInstance()->fullPathForFilename(fileName);
    if (path.empty()) return nullptr;  // FileUtils has reported it
    // Another name has already loaded this path: after "/data/hero.png", a "hero.png" that
    // resolves to it only adds a name.
    if (auto it = textures_.find(path); it != textures_.end()) {
        names_[fileName] = path;
        return it->second.get();
    }
    Texture2D* texture = Texture2D::createWithFile(path);
    if (!texture) return nullptr;
    textures_[path] = texture;
    names_[fileName] = path;
    return texture;
}

void TextureCache::addTexture(const std::string& key, Texture2D* texture) {
    if (key.empty() || !texture) return;
    // Replaces a texture already under this key, and the name now leads here even if it led to a
    // file's path before.
    textures_[key] = texture;
    names_[key] = key;
}

Texture2D* TextureCache::getTextureForKey(const std::string& key) const {
    auto name = names_.find(key);
    // A string with no name entry is tried as the key itself, which is how full paths are found.
    auto it = textures_.find(name == names_.end() ? key : name->second);
    return it == textures_.end() ? nullptr : it->second.get();
}

void TextureCache::removeTexture(Texture2D* texture) {
    if (!texture) return;
    // Names go first: they are matched through textures_, so erasing there first would leave them
    // behind.
    for (auto it = names_.begin(); it != names_.end();) {
        auto t = textures_.find(it->second);
        it = (t != textures_.end() && t->second.get() == texture) ? names_.erase(it) : ++it;
    }
    for (auto it = textures_.begin(); it != textures_.end();)
        it = it->second.get() == texture ? textures_.erase(it) : ++it;
}

void TextureCache::removeAllTextures() {
    names_.clear();
    textures_.clear();
}

}  // namespace bw
