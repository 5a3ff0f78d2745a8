// stb_image, compiled here with its PNG decoder only, for every build: content is PNG, and a
// file in any other format is refused the same way on the desktop and in the browser. The
// functions are static to this file (STB_IMAGE_STATIC); the engine calls them through
// StbImage.h.
#include "engine/StbImage.h"

#include <climits>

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

std::uint8_t* decodePngRgba(const std::uint8_t* bytes, std::size_t size, int* width, int* height,
                            const char** reason) {
    *reason = nullptr;
    if (!bytes || size == 0 || size > static_cast<std::size_t>(INT_MAX)) {
        *reason = "empty or too large";
        return nullptr;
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
