/*
 * Turns encoded PNG bytes, raw RGBA rows or a bare size into autoreleased textures. A path goes
 * through createWithFile to createWithEncodedData, which checks the chunk structure, then the
 * header's size against the renderer's limit, and only then decodes. The decoded rows end in
 * createWithPixels, which copies and premultiplies them. The id counter and the destroy hook are
 * shared by all textures.
 */
#include "engine/Texture2D.h"

#include <cstdio>
#include <cstring>
#include <optional>

#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "engine/Renderer.h"
#include "engine/StbImage.h"

namespace bw {
namespace {
std::uint32_t gNextTextureId = 1;

// A function-local static is built on first use, so the hook can be set or tested during static
// initialisation of other files too.
Texture2D::DestroyHook& destroyHook() {
    static Texture2D::DestroyHook hook;
    return hook;
}

std::uint32_t bigEndian32(const std::uint8_t* p) {
    // Each byte is widened before its shift; as a plain int, a first byte of 0x80 or more would
    // run into the sign bit. Bytes 0, 0, 1, 0 give 256.
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) |
           std::uint32_t{p[3]};
}

bool isChunkLetter(std::uint8_t c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// Walks a PNG's chunks from the signature to IEND without decoding anything. Returns what is
// wrong in words a person can act on, or an empty string; the size comes from the IHDR chunk.
// The decoder would take a file cut short as a whole image with the rest made up, and would
// reach its verdict on a huge IHDR size only after allocating for it.
std::string checkPngStructure(const std::uint8_t* bytes, std::size_t size, std::uint32_t* width,
                              std::uint32_t* height) {
    static const std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (size < 8 || std::memcmp(bytes, kSignature, 8) != 0) return "not a PNG file";
    char where[64];
    std::size_t at = 8;
    for (bool first = true;; first = false) {
        // 12 is a chunk without its data: length, type and checksum, 4 bytes each. The subtraction
        // cannot wrap, since the run-past-the-end check below keeps `at` no greater than `size`.
        if (size - at < 12) {
            return at == size ? "cut short: it ends before its IEND chunk"
                              : "cut short: it ends inside a chunk header";
        }
        const std::uint32_t length = bigEndian32(bytes + at);
        const std::uint8_t* type = bytes + at + 4;
        std::snprintf(where, sizeof where, " at byte %zu", at);
        // The letters are tested before the type is put into a message, so the log gets only
        // printable names.
        if (!isChunkLetter(type[0]) || !isChunkLetter(type[1]) || !isChunkLetter(type[2]) ||
            !isChunkLetter(type[3]) || length > 0x7FFFFFFFu)
            return std::string("damaged: no valid chunk") + where;
        const std::string name(reinterpret_cast<const char*>(type), 4);
        // Compared by subtraction, so a huge length cannot overflow a sum. With size 100 and a
        // chunk at 33, 55 data bytes fit and a length of 56 is cut short.
        if (length > size - at - 12)
            return "cut short: its " + name + " chunk" + where + " runs past the end of the file";
        // The length check above has already proved that the 13 bytes are present, so both size
        // fields can be read.
        if (first) {
            if (name != "IHDR" || length != 13)
                return "damaged: it does not start with an IHDR chunk";
            *width = bigEndian32(type + 4);
            *height = bigEndian32(type + 8);
            if (*width == 0 || *height == 0 || *width > 0x7FFFFFFFu || *height > 0x7FFFFFFFu)
                return "damaged: its IHDR chunk gives an impossible size";
        }
        // Bytes after IEND are not looked at.
        if (name == "IEND") return {};
        at += 12 + static_cast<std::size_t>(length);
    }
}

int maxTextureSize() {
    const Renderer* renderer = Director::getInstance()->getRenderer();
    return renderer ? renderer->getMaxTextureSize() : Renderer::kDefaultMaxTextureSize;
}
}  // namespace

void premultiplyAlpha(std::uint8_t* rgba, std::size_t texels) {
    for (std::size_t i = 0; i < texels; ++i, rgba += 4) {
        const unsigned a = rgba[3];
        if (a == 255) continue;
        // Adding 127 rounds to nearest: colour 3 at alpha 128 is (384 + 127) / 255 = 2, where
        // plain division gives 1. At alpha 255 the formula returns the colour unchanged, hence the
        // skip above.
        for (int c = 0; c < 3; ++c) rgba[c] = static_cast<std::uint8_t>((rgba[c] * a + 127) / 255);
    }
}

Texture2D::Texture2D(int width, int height, bool renderTarget)
    : width_(width), height_(height), renderTarget_(renderTarget), id_(gNextTextureId++) {}

Texture2D::~Texture2D() {
    // Calling an empty std::function throws, which would end the program from a destructor. The
    // members are still alive here, so the hook can read the backend handle.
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
    // `rgba` must hold width * height * 4 bytes. They are copied, so the caller may free its
    // buffer on return.
    texture->pixels_.assign(rgba, rgba + texels * 4);
    if (!alreadyPremultiplied) premultiplyAlpha(texture->pixels_.data(), texels);
    texture->autorelease();
    return texture;
}

Texture2D* Texture2D::createWithEncodedData(const std::uint8_t* bytes, std::size_t size,
                                            const std::string& name) {
    if (!bytes || size == 0 || size > static_cast<std::size_t>(INT32_MAX)) {
        logMessage(">>> texture: %s is refused: it is empty or larger than 2 GiB", name.c_str());
        return nullptr;
    }
    std::uint32_t headerWidth = 0, headerHeight = 0;
    const std::string fault = checkPngStructure(bytes, size, &headerWidth, &headerHeight);
    if (!fault.empty()) {
        logMessage(">>> texture: %s is refused: %s", name.c_str(), fault.c_str());
        return nullptr;
    }
    // Each side is tested alone, before decoding: a 30000 x 30000 header would otherwise cost 3.6
    // GB of RGBA.
    const int limit = maxTextureSize();
    if (headerWidth > static_cast<std::uint32_t>(limit) ||
        headerHeight > static_cast<std::uint32_t>(limit)) {
        logMessage(
            ">>> texture: %s is refused: it is %u x %u texels and the renderer takes at "
            "most %d x %d",
            name.c_str(), headerWidth, headerHeight, limit, limit);
        return nullptr;
    }
    int w = 0, h = 0;
    const char* reason = nullptr;
    std::uint8_t* data = decodePngRgba(bytes, size, &w, &h, &reason);
    if (!data) {
        logMessage(">>> texture: %s is refused: its PNG data does not decode (%s)", name.c_str(),
                   reason);
        return nullptr;
    }
    Texture2D* texture = createWithPixels(w, h, data);
    // Freed whether or not a texture was made, as createWithPixels kept its own copy.
    freeDecodedPng(data);
    if (texture) texture->path_ = name;
    return texture;
}

Texture2D* Texture2D::createWithFile(const std::string& path) {
    const std::optional<std::string> bytes = FileUtils::readFileAtPath(path);
    if (!bytes) {
        logMessage(">>> texture: cannot open %s", path.c_str());
        return nullptr;
    }
    return createWithEncodedData(reinterpret_cast<const std::uint8_t*>(bytes->data()),
                                 bytes->size(), path);
}

Texture2D* Texture2D::createRenderTarget(int width, int height) {
    if (width <= 0 || height <= 0) return nullptr;
    auto* texture = new Texture2D(width, height, true);
    texture->autorelease();
    return texture;
}

void Texture2D::releasePixels() {
    // Swapping with an empty vector gives the memory back; clear() would keep the capacity.
    std::vector<std::uint8_t>().swap(pixels_);
}

}  // namespace bw
