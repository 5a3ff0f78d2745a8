// The shared helpers with no screen: random draws, score text, splitting, geometry.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <map>
#include <random>
#include <set>
#include <vector>

#include "engine/Clock.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "game/Common.h"

namespace {

// The generator is seeded with a fixed value, so the statistical checks below give the same answer
// on each run and cannot fail by chance from time to time.
TEST(CommonRandom, InclusiveRangesAndEvenOdds) {
    bw::seedRandom(12345);
    for (int i = 0; i < 200; ++i) EXPECT_EQ(Common::getRandomNumber(5, 5), 5);

    std::map<int, int> seen;
    for (int i = 0; i < 20000; ++i) ++seen[Common::getRandomNumber(0, 1)];
    ASSERT_EQ(seen.size(), 2u);
    // A fair draw over 20000 rolls has a standard deviation of about 71, so a margin of 400 is
    // more than five of them: a tilted draw fails, an even one passes.
    EXPECT_NEAR(seen[0], 10000, 400);

    std::map<int, int> dice;
    for (int i = 0; i < 6000; ++i) ++dice[Common::getRandomNumber(1, 6)];
    ASSERT_EQ(dice.size(), 6u);  // both ends reached, nothing outside
    EXPECT_EQ(dice.begin()->first, 1);
    EXPECT_EQ(dice.rbegin()->first, 6);

    std::set<int> upToSeven, oneToThree;
    for (int i = 0; i < 500; ++i) {
        upToSeven.insert(Common::getRandomNumber(7));
        oneToThree.insert(Common::getRandomNumberWithoutZero(3));
    }
    // The one-argument draws include their argument: 7 gives eight values from 0 to 7, and the
    // variant without zero starts at 1. Five hundred draws are enough for each value to turn up.
    EXPECT_EQ(upToSeven, (std::set<int>{0, 1, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(oneToThree, (std::set<int>{1, 2, 3}));
    for (int i = 0; i < 500; ++i) {
        const int n = Common::getRandomNumber(7);
        EXPECT_TRUE(n >= 0 && n <= 7);
        const int w = Common::getRandomNumberWithoutZero(3);
        EXPECT_TRUE(w >= 1 && w <= 3);
        const int r = Common::getRandomNumber(9, 4);  // reversed ends
        EXPECT_TRUE(r >= 4 && r <= 9);
        // INT32_MIN to INT32_MAX spans 2^32 values, a count that wraps to 0 in 32 bits. Each int
        // is a valid answer, so the check is only that the call returns.
        const int wide = Common::getRandomNumber(INT32_MIN, INT32_MAX);
        (void)wide;  // the full range must not divide by zero
        const float f = Common::getRandomNumberF(-2.0f, 3.0f);
        EXPECT_TRUE(f >= -2.0f && f <= 3.0f);
    }
}

TEST(CommonRandom, SeedRepeatsTheSequence) {
    bw::seedRandom(99);
    std::vector<int> a, b;
    for (int i = 0; i < 20; ++i) a.push_back(Common::getRandomNumber(0, 1000));
    bw::seedRandom(99);
    for (int i = 0; i < 20; ++i) b.push_back(Common::getRandomNumber(0, 1000));
    EXPECT_EQ(a, b);
}

TEST(CommonRandom, Lrand48Helpers) {
    srand48(4);
    for (int i = 0; i < 500; ++i) {
        const long s = Common::getRandomNumberSeed(10);
        EXPECT_TRUE(s >= 0 && s < 10);
        const float f = fgRangeRand(1.0f, 2.0f);
        EXPECT_TRUE(f >= 1.0f && f <= 2.0f);
    }
    // Unlike getRandomNumber(n), this helper leaves its argument out, as a remainder does. Zero
    // has to be handled before the remainder is taken, since lrand48() % 0 is undefined.
    EXPECT_EQ(Common::getRandomNumberSeed(0), 0);
}

// Each draw against the rule written out over its own generator: the shared Mersenne Twister
// for getRandomNumber and getRandomNumberF, the C library's lrand48 for fgRangeRand and
// getRandomNumberSeed, and neither touches the other's.
TEST(CommonRandom, EachDrawIsItsRuleOverItsGenerator) {
    // Cuts the generator's 32-bit range into equal buckets and redraws what is left over, so no
    // result is favoured. For 1 to 100, range is 100, scale 42949672 and the limit 4294967200: a
    // raw value of 42949672 gives 1 + 1 = 2, and the top 96 raw values are drawn again. The full
    // int range would make range 0, so it must not be passed here.
    const auto byTheRule = [](std::mt19937& mt, int a, int b) {
        const std::uint32_t range = static_cast<std::uint32_t>(std::int64_t{b} - a + 1);
        const std::uint32_t scale = 0xFFFFFFFFu / range;
        std::uint32_t value;
        do {
            value = static_cast<std::uint32_t>(mt());
        } while (value >= range * scale);
        return static_cast<int>(std::int64_t{a} + value / scale);
    };
    // The last range is the one that really exercises the redraw: its scale is 2 and its limit
    // 4000000002, so about 7 % of raw values are rejected. For the small ranges a rejection is too
    // rare to show up in 200 draws.
    const std::pair<int, int> ranges[] = {{1, 100}, {0, 1},  {-150, 150},
                                          {10, 60}, {0, 99}, {0, 2000000000}};
    for (auto [a, b] : ranges) {
        SCOPED_TRACE(::testing::Message() << a << " ... " << b);
        bw::seedRandom(424242);
        std::mt19937 mt(424242);
        for (int i = 0; i < 200; ++i) ASSERT_EQ(Common::getRandomNumber(a, b), byTheRule(mt, a, b));
    }

    bw::seedRandom(9);
    std::mt19937 mt(9);
    for (int i = 0; i < 100; ++i) {
        // The comparison is exact, so the order of the float operations matters too. Converting a
        // raw value close to 2^32 to float can round it up to 2^32, which is why the upper end
        // belongs to the range.
        const float want = -5.0f + 10.0f * (static_cast<float>(mt()) * 0x1p-32f);
        ASSERT_EQ(Common::getRandomNumberF(-5.0f, 5.0f), want);
    }

    // The lrand48 helpers leave the shared generator where it was.
    bw::seedRandom(17);
    srand48(123);
    std::vector<long> raw;
    for (int i = 0; i < 100; ++i) raw.push_back(lrand48());
    srand48(123);
    for (int i = 0; i < 100; i += 2) {
        // lrand48 yields 31 bits, hence the scale of 2^-31 here against 2^-32 for the Mersenne
        // Twister. Even entries of raw go to fgRangeRand and odd ones to getRandomNumberSeed,
        // which also proves that each call takes exactly one value.
        ASSERT_EQ(fgRangeRand(-5.0f, 5.0f),
                  -5.0f + 10.0f * (static_cast<float>(raw[i]) * 0x1p-31f));
        ASSERT_EQ(Common::getRandomNumberSeed(7), raw[i + 1] % 7);
    }
    EXPECT_EQ(bw::randomEngine()(), std::mt19937(17)());
    // And the shared draws leave lrand48 alone.
    srand48(55);
    const long next = lrand48();
    srand48(55);
    for (int i = 0; i < 50; ++i) {
        Common::getRandomNumber(1, 6);
        Common::getRandomNumberF(0, 1);
    }
    EXPECT_EQ(lrand48(), next);
}

TEST(CommonText, ScoresGetThousandsSeparators) {
    struct Case {
        std::int32_t value;
        const char* text;
    };
    for (const Case& c :
         {Case{0, "0"}, Case{100, "100"}, Case{1000, "1,000"}, Case{999999, "999,999"},
          Case{1234567, "1,234,567"}, Case{INT32_MAX, "2,147,483,647"}, Case{-1234, "-1,234"},
          Case{-123, "-123"}, Case{-123456, "-123,456"}})
        EXPECT_EQ(Common::getScoreWithFormat(c.value), c.text) << c.value;
    EXPECT_EQ(Common::formatScore(""), "");
    // Grouping counts characters from the right and does not ask for digits: seven letters split
    // as 1 + 3 + 3.
    EXPECT_EQ(Common::formatScore("abcdefg"), "a,bcd,efg");
}

TEST(CommonText, SplitKeepsEmptyPieces) {
    using V = std::vector<std::string>;
    EXPECT_EQ(Common::splitString("", ";"), V{""});
    EXPECT_EQ(Common::splitString("abc", ";"), V{"abc"});
    EXPECT_EQ(Common::splitString("a;b;", ";"), (V{"a", "b", ""}));
    EXPECT_EQ(Common::splitString(";;", ";"), (V{"", "", ""}));
    // A separator of several characters is matched as a whole. An empty one, as in the next check,
    // splits nothing and gives the text back as a single piece.
    EXPECT_EQ(Common::splitString("1::2::3", "::"), (V{"1", "2", "3"}));
    EXPECT_EQ(Common::splitString("abc", ""), V{"abc"});
}

TEST(CommonGeometry, AnglesAndPoints) {
    // With y pointing up, a target straight above gives -90, so these angles grow clockwise.
    // getNextPosFromAngle below counts the other way: 90 degrees leads upwards, from (1, 1) to (1,
    // 6). An angle passed from one to the other needs its sign turned.
    EXPECT_FLOAT_EQ(Common::getRotateAngle({0, 0}, {0, 100}), -90.0f);
    EXPECT_FLOAT_EQ(Common::getRotateAngle({0, 0}, {100, 0}), 0.0f);
    EXPECT_FLOAT_EQ(Common::getRotateAngle({0, 0}, {0, -100}), 90.0f);
    EXPECT_NEAR(Common::getRotateAngleRad({0, 0}, {0, -100}), M_PI / 2, 1e-6);

    // The distance is measured from the first point and may run past the second: the segment is 5
    // long, its direction (0.6, 0.8), and 10 along it is (6, 8). With both points equal there is
    // no direction, and the start comes back.
    const bw::Vec2 p = Common::getNextPointFromLineSegment({0, 0}, {3, 4}, 10);
    EXPECT_FLOAT_EQ(p.x, 6.0f);
    EXPECT_FLOAT_EQ(p.y, 8.0f);
    const bw::Vec2 same = Common::getNextPointFromLineSegment({2, 2}, {2, 2}, 10);
    EXPECT_EQ(same.x, 2.0f);
    EXPECT_EQ(same.y, 2.0f);

    const bw::Vec2 q = Common::getNextPosFromAngle({1, 1}, 90.0f, 5.0f);
    EXPECT_NEAR(q.x, 1.0f, 1e-5);
    EXPECT_NEAR(q.y, 6.0f, 1e-5);

    EXPECT_EQ(Common::round(2.5), 3.0);
    // Halves round away from zero on both sides; floor(x + 0.5) would give -2 here.
    EXPECT_EQ(Common::round(-2.5), -3.0);
    EXPECT_EQ(Common::round(2.4), 2.0);
}

TEST(CommonPlatform, ThisBuildIsTheAndroidStoreBuild) {
    EXPECT_TRUE(Common::isAndroid());
    EXPECT_FALSE(Common::isIos() || Common::isWp8() || Common::isAmazon() || Common::isSamsung());
    EXPECT_TRUE(Common::isGooglePlay());
    EXPECT_TRUE(Common::isAvailableGameCenter());
}

TEST(CommonTime, MillisecondsFollowTheWallClock) {
    const std::int64_t a = Common::getCurMiliSeconds();
    EXPECT_GT(a, 1600000000000LL);  // after 2020
    EXPECT_GE(Common::getCurMiliSeconds(), a);
    // Whole milliseconds of the wall clock, not whole seconds times 1000.
    const double before = bw::wallClockSeconds();
    // The reading is bracketed by two others cut down to milliseconds in the same way. Between
    // 50.4567 s and 50.4569 s it must be 50456, where whole seconds times 1000 would give 50000
    // and fall below the lower bound.
    const std::int64_t now = Common::getCurMiliSeconds();
    const double after = bw::wallClockSeconds();
    EXPECT_GE(now, static_cast<std::int64_t>(before * 1000.0));
    EXPECT_LE(now, static_cast<std::int64_t>(after * 1000.0));
}

TEST(CommonScenes, OnlySceneThreeIsThePlayingSceneAndAMissingHandlerIsReported) {
    {
        bw::ScopedLogCapture log;
        Common::setCurrentSceneIdSource({});
        EXPECT_FALSE(Common::isPlayingScene());
        EXPECT_FALSE(Common::isPlayingScene());
        int lines = 0;
        for (const auto& line : log.lines()) lines += line.rfind(">>>", 0) == 0;
        EXPECT_EQ(lines, 1) << "said once, not every frame";
    }
    int current = 1;
    Common::setCurrentSceneIdSource([&] { return current; });
    for (int id : {1, 2, 3, 4, 10}) {
        current = id;
        EXPECT_EQ(Common::isPlayingScene(), id == 3) << id;
    }
    // The source above holds a reference to the local variable current, so it has to be taken out
    // before the test returns.
    Common::setCurrentSceneIdSource({});
}

}  // namespace
