// stb_image, compiled here with its PNG decoder only, for every build: content is PNG, and a
// file in any other format is refused the same way on the desktop and in the browser. The
// functions are static to this file (STB_IMAGE_STATIC); the engine calls them through
// StbImage.h.
#include "engine/StbImage.h"

#include <climits>
#include <cstring>
#include <vector>

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_NO_STDIO
#define STBI_NO_LINEAR
#define STBI_NO_HDR
#if defined(__clang__) || defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#endif
#include <stb/stb_image.h>
#if defined(__clang__) || defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

namespace bw {
namespace {

std::uint32_t bigEndian32(const std::uint8_t* p) {
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) |
           std::uint32_t{p[3]};
}

// The PNG without its empty IDAT chunks, or an empty vector when it has none. An empty IDAT is
// allowed and carries nothing, but stb reads it as a copy of zero bytes into the compressed
// buffer it has not allocated yet (a null pointer handed to memcpy).
std::vector<std::uint8_t> withoutEmptyIdat(const std::uint8_t* bytes, std::size_t size) {
    std::vector<std::uint8_t> out;
    std::size_t copied = 0;  // bytes before this offset are in `out` (once it is in use)
    for (std::size_t at = 8; size >= 12 && at <= size - 12;) {
        const std::size_t length = bigEndian32(bytes + at);
        if (length > size - at - 12) break;  // cut short: stb reports it
        if (length == 0 && std::memcmp(bytes + at + 4, "IDAT", 4) == 0) {
            out.insert(out.end(), bytes + copied, bytes + at);
            copied = at + 12;
        }
        at += 12 + length;
    }
    if (copied == 0) return {};
    out.insert(out.end(), bytes + copied, bytes + size);
    return out;
}

}  // namespace

std::uint8_t* decodePngRgba(const std::uint8_t* bytes, std::size_t size, int* width, int* height,
                            const char** reason) {
    *reason = nullptr;
    if (!bytes || size == 0 || size > static_cast<std::size_t>(INT_MAX)) {
        *reason = "empty or too large";
        return nullptr;
    }
    const std::vector<std::uint8_t> cleaned = withoutEmptyIdat(bytes, size);
    if (!cleaned.empty()) {
        bytes = cleaned.data();
        size = cleaned.size();
    }
    int channels = 0;
    stbi_uc* pixels =
        stbi_load_from_memory(bytes, static_cast<int>(size), width, height, &channels, 4);
    if (!pixels) {
        const char* why = stbi_failure_reason();
        *reason = why && *why ? why : "damaged image data";
    }
    return pixels;
}

void freeDecodedPng(std::uint8_t* pixels) {
    stbi_image_free(pixels);
}

}  // namespace bw
