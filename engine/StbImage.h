// The engine's PNG decoder: stb_image compiled into the engine with PNG support only, its
// functions kept private to StbImage.cpp, so every build reads exactly the same files (and a
// program that links a full stb library of its own for other purposes sees no clash).
// Owns nothing; the pixels it returns are the caller's until freeDecodedPng.
#pragma once

#include <cstddef>
#include <cstdint>

namespace bw {

// Decodes PNG bytes to RGBA8 rows, top to bottom, straight alpha. Null when the data does not
// decode; `*reason` (never null then) is stb's short account of why.
std::uint8_t* decodePngRgba(const std::uint8_t* bytes, std::size_t size, int* width, int* height,
                            const char** reason);
void freeDecodedPng(std::uint8_t* pixels);

}  // namespace bw
