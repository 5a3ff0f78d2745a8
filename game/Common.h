// Common: the game's shared static helpers. This file holds the ones with no screen work:
// random numbers, the millisecond clock, score text, string splitting, plane geometry and the
// platform switches. The label, sprite, preload, scene and popup helpers join it with the
// screens that use them. No state of its own: random numbers come from the engine's shared
// Mersenne Twister and from the C library's 48-bit generator.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/Math.h"

class Common {
  public:
    Common() = delete;

    // --- random numbers ---
    // Uniform over [a, b], both ends included, from the shared generator (reversed ends are
    // taken in order).
    static int getRandomNumber(int a, int b);
    // Uniform over [0, n].
    static int getRandomNumber(int n);
    // Uniform over [1, n].
    static int getRandomNumberWithoutZero(int n);
    // A float in [a, b) from one raw draw of the shared generator.
    static float getRandomNumberF(float a, float b);
    // lrand48() modulo n: [0, n - 1]; 0 when n is not positive.
    static long getRandomNumberSeed(long n);

    // --- time ---
    // Milliseconds since the Unix epoch, from the wall clock.
    static std::int64_t getCurMiliSeconds();

    // --- text ---
    // "1234567" -> "1,234,567": a comma before every group of three from the right.
    static std::string formatScore(std::string text);
    static std::string getScoreWithFormat(std::int32_t value);
    // Pieces between delimiters, empty ones included; always at least one piece.
    static std::vector<std::string> splitString(std::string text, const std::string& delimiter);

    // --- geometry (scene coordinates, y up) ---
    // Direction from a to b, clockwise from the positive x axis, as node rotation counts.
    static float getRotateAngleRad(bw::Vec2 a, bw::Vec2 b);
    static float getRotateAngle(bw::Vec2 a, bw::Vec2 b);  // degrees
    static bw::Vec2 getNextPosFromAngle(bw::Vec2 position, float angleDegrees, float distance);
    // The point `distance` from a on the ray towards b; a itself when a == b.
    static bw::Vec2 getNextPointFromLineSegment(bw::Vec2 a, bw::Vec2 b, float distance);
    // Nearest whole number, halves away from zero.
    static double round(double value);

    // --- screen ---
    // The window size in points: the design size under the exact-fit policy.
    static bw::Size getScreenSize();

    // --- platform switches of this build ---
    static bool isAndroid() { return true; }
    static bool isIos() { return false; }
    static bool isWp8() { return false; }
    static bool isAmazon() { return false; }
    static bool isSamsung() { return false; }
    static bool isGooglePlay() { return true; }
    static bool isAvailableGameCenter() { return (isAndroid() && isGooglePlay()) || isIos(); }
};

// A float in [a, b) from lrand48().
float fgRangeRand(float a, float b);
