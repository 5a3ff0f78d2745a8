// The browser page's pixel-ratio watch on a faked clock: it lowers the ratio only when more
// than a tenth of a window's frames came over 20 ms apart while the game's own work was short,
// in one step sized by how slow the window was, and judges each window on its own.
#include <gtest/gtest.h>

#include <cmath>

#include "hosts/PixelRatioWatch.h"

namespace {

using bwhost::PixelRatioWatch;

// Feeds frames whose gaps repeat `pattern` (ms) with the game's own time `ownMs`, until the
// watch answers a change or `frames` have gone; returns the factor (1 when none came) and how
// many frames it took.
struct Verdict {
    double factor = 1;
    int frames = 0;
};
template <std::size_t N>
Verdict feed(PixelRatioWatch& w, double& now, const double (&pattern)[N], double ownMs,
             int frames) {
    Verdict v;
    for (int i = 0; i < frames; ++i) {
        now += pattern[i % N];
        const double f = w.onFrame(now, ownMs);
        v.frames = i + 1;
        if (f != 1.0) {
            v.factor = f;
            return v;
        }
    }
    return v;
}

TEST(PixelRatioWatch, LowersOnlyWhenMoreThanATenthAreSlowWithTheGameQuick) {
    // Ten frames in a row: one of them 33 ms after the last (a tenth: fine) or two (too slow).
    const double oneInTen[] = {33.3, 16.7, 16.7, 16.7, 16.7, 16.7, 16.7, 16.7, 16.7, 16.7};
    const double twoInTen[] = {33.3, 33.3, 16.7, 16.7, 16.7, 16.7, 16.7, 16.7, 16.7, 16.7};
    const double just20[] = {20.0};  // 20 ms is not over 20
    struct Case {
        const char* name;
        Verdict verdict;
        bool lowered;
    };
    double now = 1000;
    PixelRatioWatch a, b, c, d;
    const Case cases[] = {
        {"a tenth slow", feed(a, now, oneInTen, 2.0, 900), false},
        {"every gap exactly 20 ms", feed(b, now, just20, 2.0, 900), false},
        {"two in ten slow, game quick", feed(c, now, twoInTen, 2.0, 900), true},
        {"two in ten slow, game's own work 9 ms", feed(d, now, twoInTen, 9.0, 900), false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        EXPECT_EQ(k.verdict.factor < 1.0, k.lowered);
        if (k.lowered) {
            EXPECT_EQ(k.verdict.frames, PixelRatioWatch::kWindow + 1);
        }
    }
}

TEST(PixelRatioWatch, OneStepAsDeepAsTheWindowWasSlowWithinItsBounds) {
    // Pixels take time in proportion: the ratio scales by the square root of aim over mean.
    // A 120 Hz screen missing two refreshes in ten: barely slow, the smallest step.
    const double mildly[] = {33.3, 33.3, 8.3, 8.3, 8.3, 8.3, 8.3, 8.3, 8.3, 8.3};
    const double half[] = {33.3, 16.7};
    const double crawling[] = {50.0};
    double now = 1000;
    PixelRatioWatch a, b, c;
    EXPECT_DOUBLE_EQ(feed(a, now, mildly, 1.0, 200).factor, PixelRatioWatch::kSmallestStep);
    EXPECT_NEAR(feed(b, now, half, 1.0, 200).factor, std::sqrt(12.0 / 25.0), 1e-3);
    EXPECT_DOUBLE_EQ(feed(c, now, crawling, 1.0, 200).factor, PixelRatioWatch::kLargestStep);
}

TEST(PixelRatioWatch, AStallOrAChangeStartsTheWindowAgain) {
    const double slow[] = {33.3};
    double now = 1000;
    PixelRatioWatch w;
    w.onFrame(now, 1.0);
    // 80 slow frames, a 300 ms stall, then a whole window more before any verdict.
    EXPECT_EQ(feed(w, now, slow, 1.0, 80).factor, 1.0);
    now += 300;
    EXPECT_EQ(w.onFrame(now, 1.0), 1.0);
    Verdict v = feed(w, now, slow, 1.0, 200);
    EXPECT_LT(v.factor, 1.0);
    EXPECT_EQ(v.frames, PixelRatioWatch::kWindow);
    // After a change the first gap (the resize's own) is not counted.
    v = feed(w, now, slow, 1.0, 200);
    EXPECT_EQ(v.frames, PixelRatioWatch::kWindow + 1);
}

}  // namespace
