// The golden comparison on small drawn pictures: what a renderer may change unseen passes (noise
// of a few steps, an edge rounded half a pixel or a pixel away), what a player would see fails
// (a button moved a few pixels, a tenth of opacity, another picture in the same place).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

#include "tests/golden/GoldenImage.h"

namespace {

using golden::Image;

// A 192 x 256 screen: a dark gradient, and a 56 x 28 "button" at (x, y) drawn with coverage
// antialiasing at `alpha` over it, striped when `striped` (another picture of the same size).
Image screen(float x, float y, float alpha = 0.6f, bool striped = false) {
    Image im;
    im.width = 192;
    im.height = 256;
    im.rgb.resize(static_cast<std::size_t>(im.width) * im.height * 3);
    for (int py = 0; py < im.height; ++py)
        for (int px = 0; px < im.width; ++px) {
            const float cover = std::clamp(std::min(px + 1 - x, x + 56 - px), 0.0f, 1.0f) *
                                std::clamp(std::min(py + 1 - y, y + 28 - py), 0.0f, 1.0f);
            const float bg[3] = {20.0f + py * 0.3f, 30.0f + px * 0.2f, 90.0f};
            float fg[3] = {240, 180, 40};
            if (striped && (px / 4) % 2) fg[0] = fg[1] = fg[2] = 60;
            for (int c = 0; c < 3; ++c)
                im.rgb[(static_cast<std::size_t>(py) * im.width + px) * 3 + c] =
                    static_cast<std::uint8_t>(std::lround(bg[c] + (fg[c] - bg[c]) * alpha * cover));
        }
    return im;
}

Image noisy(Image im, int amplitude, unsigned seed) {
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> d(-amplitude, amplitude);
    for (std::uint8_t& v : im.rgb) v = static_cast<std::uint8_t>(std::clamp(v + d(rng), 0, 255));
    return im;
}

TEST(GoldenImage, WhatARendererMayChangePassesAndWhatAPlayerSeesFails) {
    const Image golden = screen(60, 100);
    struct Case {
        const char* what;
        Image actual;
        bool matches;
    };
    const Case cases[] = {
        {"the same picture", screen(60, 100), true},
        {"noise of six steps", noisy(screen(60, 100), 6, 1), true},
        {"edges half a pixel over", screen(60.5f, 100.5f), true},
        {"edges a pixel over", screen(61, 101), true},
        {"moved three pixels", screen(63, 100), false},
        {"moved three pixels down", screen(60, 103), false},
        {"a tenth less opaque", screen(60, 100, 0.5f), false},
        {"another picture in its place", screen(60, 100, 0.6f, true), false},
        {"gone", screen(-100, 100), false},
    };
    for (const Case& c : cases) {
        const golden::Comparison r = golden::compare(golden, c.actual);
        EXPECT_EQ(r.matches(golden::Tolerance{}), c.matches) << c.what << ": " << r.describe();
    }
}

TEST(GoldenImage, PicturesOfAnotherSizeNeverMatch) {
    Image small = screen(60, 100);
    small.height = 255;
    small.rgb.resize(static_cast<std::size_t>(small.width) * small.height * 3);
    EXPECT_FALSE(golden::compare(screen(60, 100), small).matches(golden::Tolerance{}));
}

TEST(GoldenImage, TheDifferencePictureMarksWhatChangedInRed) {
    const Image a = screen(60, 100), b = screen(80, 100);
    const golden::Comparison c = golden::compare(a, b);
    const Image d = golden::differencePicture(a, b, c);
    ASSERT_EQ(d.width, 3 * a.width);
    // A pixel the button left (x 60-79) is red in the middle panel; one far from it is grey.
    const std::uint8_t* changed = d.at(a.width + 65, 110);
    EXPECT_EQ(changed[0], 255);
    EXPECT_EQ(changed[1], 0);
    const std::uint8_t* same = d.at(a.width + 10, 10);
    EXPECT_EQ(same[0], same[1]);
    EXPECT_EQ(d.at(0, 0)[2], a.at(0, 0)[2]) << "the expected picture on the left";
    EXPECT_EQ(d.at(2 * a.width + 5, 5)[1], b.at(5, 5)[1]) << "the actual one on the right";
}

}  // namespace
