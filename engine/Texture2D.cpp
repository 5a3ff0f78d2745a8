#include "engine/Texture2D.h"

#include <stb/stb_image.h>

#include <optional>

#include "engine/FileUtils.h"
#include "engine/Log.h"

namespace bw {
namespace {
std::uint32_t gNextTextureId = 1;

Texture2D::DestroyHook& destroyHook() {
    static Texture2D::DestroyHook hook;
    return hook;
}
}  // namespace

void premultiplyAlpha(std::uint8_t* rgba, std::size_t texels) {
    for (std::size_t i = 0; i < texels; ++i, rgba += 4) {
        const unsigned a = rgba[3];
        if (a == 255) continue;
        for (int c = 0; c < 3; ++c) rgba[c] = static_cast<std::uint8_t>((rgba[c] * a + 127) / 255);
    }
}

Texture2D::Texture2D(int width, int height, bool renderTarget)
    : width_(width), height_(height), renderTarget_(renderTarget), id_(gNextTextureId++) {}

Texture2D::~Texture2D() {
    if (destroyHook()) destroyHook()(*this);
}

void Texture2D::setDestroyHook(DestroyHook hook) {
    destroyHook() = std::move(hook);
}

Texture2D* Texture2D::createWithPixels(int width, int height, const std::uint8_t* rgba,
                                       bool alreadyPremultiplied) {
    if (width <= 0 || height <= 0 || !rgba) return nullptr;
    auto* texture = new Texture2D(width, height, false);
    const std::size_t texels = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    texture->pixels_.assign(rgba, rgba + texels * 4);
    if (!alreadyPremultiplied) premultiplyAlpha(texture->pixels_.data(), texels);
    texture->autorelease();
    return texture;
}

Texture2D* Texture2D::createWithEncodedData(const std::uint8_t* bytes, std::size_t size,
                                            const std::string& name) {
    if (!bytes || size == 0 || size > static_cast<std::size_t>(INT32_MAX)) {
        logMessage(">>> texture: %s is empty or too large", name.c_str());
        return nullptr;
    }
    int w = 0, h = 0, channels = 0;
    stbi_uc* data = stbi_load_from_memory(bytes, static_cast<int>(size), &w, &h, &channels, 4);
    if (!data) {
        logMessage(">>> texture: cannot decode %s: %s", name.c_str(), stbi_failure_reason());
        return nullptr;
    }
    Texture2D* texture = createWithPixels(w, h, data);
    stbi_image_free(data);
    if (texture) texture->path_ = name;
    return texture;
}

Texture2D* Texture2D::createWithFile(const std::string& path) {
    const std::optional<std::string> bytes = FileUtils::readFileAtPath(path);
    if (!bytes) {
        logMessage(">>> texture: cannot open %s", path.c_str());
        return nullptr;
    }
    return createWithEncodedData(reinterpret_cast<const std::uint8_t*>(bytes->data()), bytes->size(),
                                 path);
}

Texture2D* Texture2D::createRenderTarget(int width, int height) {
    if (width <= 0 || height <= 0) return nullptr;
    auto* texture = new Texture2D(width, height, true);
    texture->autorelease();
    return texture;
}

void Texture2D::releasePixels() {
    std::vector<std::uint8_t>().swap(pixels_);
}

}  // namespace bw
