/*
 * Loads and saves RGB pictures, compares two of them with some tolerance and draws the result for
 * a person to look at. The comparison first takes the cheap per-pixel difference and searches the
 * neighbourhood only where that is too large. It records the failing pixels in a mask, a count and
 * a bounding box. The text description and the difference picture are both made from that record,
 * so the picture needs the same two images that were compared.
 */
#include "tests/golden/GoldenImage.h"

#include <stb/stb_image.h>
#include <stb/stb_image_write.h>

#include <algorithm>
#include <cstdlib>

namespace golden {

bool loadPng(const std::string& path, Image& out, std::string& error) {
    int w = 0, h = 0, n = 0;
    // The final 3 makes stb convert to three channels whatever the file holds, so the buffer is w
    // * h * 3 bytes; n only receives the file's own channel count.
    unsigned char* pixels = stbi_load(path.c_str(), &w, &h, &n, 3);
    if (!pixels) {
        error = std::string("cannot read ") + path + ": " + stbi_failure_reason();
        return false;
    }
    out.width = w;
    out.height = h;
    out.rgb.assign(pixels, pixels + static_cast<std::size_t>(w) * h * 3);
    stbi_image_free(pixels);
    return true;
}

bool savePng(const std::string& path, const Image& image) {
    return stbi_write_png(path.c_str(), image.width, image.height, 3, image.rgb.data(),
                          image.width * 3) != 0;
}

namespace {

// The largest difference of the three channels, not their sum: (10, 20, 30) against (12, 20, 25)
// gives 5.
int channelDistance(const std::uint8_t* a, const std::uint8_t* b) {
    int d = 0;
    for (int c = 0; c < 3; ++c) d = std::max(d, std::abs(int(a[c]) - int(b[c])));
    return d;
}

// Whether the pixel (x, y) of `a` looks like what `b` has around it: each channel within the
// tolerance of the range `b` spans within the radius. A colour between two neighbours is what
// an edge that moved by part of a pixel gives, so it counts as a match.
bool hasMatch(const Image& a, const Image& b, int x, int y, const Tolerance& t) {
    const std::uint8_t* p = a.at(x, y);
    // The range starts inverted so that the first neighbour sets both ends. Neighbours outside the
    // picture are skipped, so the window shrinks at the borders.
    int lo[3] = {255, 255, 255}, hi[3] = {0, 0, 0};
    for (int dy = -t.radius; dy <= t.radius; ++dy) {
        const int yy = y + dy;
        if (yy < 0 || yy >= b.height) continue;
        for (int dx = -t.radius; dx <= t.radius; ++dx) {
            const int xx = x + dx;
            if (xx < 0 || xx >= b.width) continue;
            const std::uint8_t* q = b.at(xx, yy);
            for (int c = 0; c < 3; ++c) {
                lo[c] = std::min(lo[c], int(q[c]));
                hi[c] = std::max(hi[c], int(q[c]));
            }
        }
    }
    // With neighbours spanning 0 to 200 and a tolerance of 8, values up to 208 match and 209 does
    // not.
    for (int c = 0; c < 3; ++c)
        if (p[c] < lo[c] - t.channelTolerance || p[c] > hi[c] + t.channelTolerance) return false;
    return true;
}

}  // namespace

Comparison compare(const Image& expected, const Image& actual, const Tolerance& t) {
    Comparison c;
    // Two empty pictures also count as not the same size, so they never pass as equal. The mask
    // then stays unfilled.
    c.sameSize = expected.width == actual.width && expected.height == actual.height && !expected.empty();
    if (!c.sameSize) return c;
    c.bad.assign(static_cast<std::size_t>(expected.width) * expected.height, 0);
    // The box's low corner starts past the last pixel so that the first bad pixel pulls it in; the
    // box means something only when badPixels is above 0.
    c.boxX0 = expected.width;
    c.boxY0 = expected.height;
    for (int y = 0; y < expected.height; ++y) {
        for (int x = 0; x < expected.width; ++x) {
            const int plain = channelDistance(expected.at(x, y), actual.at(x, y));
            c.worstChannel = std::max(c.worstChannel, plain);
            if (plain <= t.channelTolerance) continue;
            // Both directions are needed: a dot present in only one picture finds no match in the
            // other, while the plain background at that spot may still match what surrounds the
            // dot.
            if (hasMatch(expected, actual, x, y, t) && hasMatch(actual, expected, x, y, t)) continue;
            c.bad[static_cast<std::size_t>(y) * expected.width + x] = 1;
            ++c.badPixels;
            c.boxX0 = std::min(c.boxX0, x);
            c.boxY0 = std::min(c.boxY0, y);
            c.boxX1 = std::max(c.boxX1, x);
            c.boxY1 = std::max(c.boxY1, y);
        }
    }
    return c;
}

std::string Comparison::describe() const {
    if (!sameSize) return "the pictures differ in size";
    std::string s = std::to_string(badPixels) + " pixels match nothing near them";
    if (badPixels > 0)
        s += ", within x " + std::to_string(boxX0) + "-" + std::to_string(boxX1) + ", y " +
             std::to_string(boxY0) + "-" + std::to_string(boxY1) + " (from the top left)";
    s += "; the largest difference of one channel is " + std::to_string(worstChannel);
    return s;
}

Image differencePicture(const Image& expected, const Image& actual, const Comparison& c) {
    const int w = std::max(expected.width, actual.width);
    const int h = std::max(expected.height, actual.height);
    Image out;
    // Three panels side by side: expected, marked differences, actual. Each is as large as the
    // larger picture, and what a smaller one leaves uncovered stays black.
    out.width = w * 3;
    out.height = h;
    out.rgb.assign(static_cast<std::size_t>(out.width) * h * 3, 0);
    auto put = [&](int x, int y, const std::uint8_t* p) {
        std::copy_n(p, 3, &out.rgb[(static_cast<std::size_t>(y) * out.width + x) * 3]);
    };
    for (int y = 0; y < expected.height; ++y)
        for (int x = 0; x < expected.width; ++x) put(x, y, expected.at(x, y));
    for (int y = 0; y < actual.height; ++y)
        for (int x = 0; x < actual.width; ++x) {
            put(2 * w + x, y, actual.at(x, y));
            const std::uint8_t* p = actual.at(x, y);
            // Dims the actual picture to greys from 64 (black) to 127 (white, 64 + 765 / 12), so
            // the pure red marks stand out.
            const auto grey = static_cast<std::uint8_t>(64 + (p[0] + p[1] + p[2]) / 12);
            std::uint8_t mark[3] = {grey, grey, grey};
            // The mask is filled only for equal sizes, so sameSize must be tested before indexing
            // it.
            if (c.sameSize && c.bad[static_cast<std::size_t>(y) * actual.width + x]) {
                mark[0] = 255;
                mark[1] = mark[2] = 0;
            }
            put(w + x, y, mark);
        }
    return out;
}

}  // namespace golden
