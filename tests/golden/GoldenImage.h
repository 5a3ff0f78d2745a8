// Pictures of the game compared with the committed ones: PNG in and out, the comparison and the
// difference picture. Owns no GL; the pictures come from the offscreen context
// (GlOffscreen.h), the desktop window or the browser.
//
// The comparison forgives what a renderer may change without anyone seeing it and nothing a
// player would see. A pixel of one picture matches when each of its channels (red, green,
// blue) lies within `channelTolerance` of the range the other picture spans within one pixel of
// it, both ways round: an edge that rounds to the neighbouring pixel or by part of a pixel (its
// colour falls between its neighbours'), or a gradient a few steps lighter, passes; a button
// moved by three pixels or more, an image swapped or an opacity changed by a tenth leaves whole
// areas of pixels matching nothing. Two pictures differ when more than `maxBadPixels` pixels
// match nothing.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace golden {

struct Image {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgb;  // top row first, three bytes a pixel

    bool empty() const { return width == 0 || height == 0; }
    const std::uint8_t* at(int x, int y) const { return &rgb[(static_cast<std::size_t>(y) * width + x) * 3]; }
};

// False (with the reason in `error`) when the file cannot be read.
bool loadPng(const std::string& path, Image& out, std::string& error);
bool savePng(const std::string& path, const Image& image);

struct Tolerance {
    int channelTolerance = 12;  // of 255
    int radius = 1;             // pixels an edge may move
    long maxBadPixels = 60;
};

struct Comparison {
    bool sameSize = false;
    long badPixels = 0;          // pixels that match nothing in the other picture
    int worstChannel = 0;        // the largest plain difference of one channel anywhere
    int boxX0 = 0, boxY0 = 0, boxX1 = -1, boxY1 = -1;  // where the bad pixels lie
    std::vector<std::uint8_t> bad;  // one flag a pixel

    bool matches(const Tolerance& t) const { return sameSize && badPixels <= t.maxBadPixels; }
    std::string describe() const;
};

Comparison compare(const Image& expected, const Image& actual, const Tolerance& t = {});

// Expected, actual, and between them the actual picture greyed with the bad pixels in red.
Image differencePicture(const Image& expected, const Image& actual, const Comparison& c);

}  // namespace golden
