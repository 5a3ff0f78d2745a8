/*
 * Draws random numbers, formats scores, splits text, does plane geometry and holds two
 * process-wide settings. The integer draws end in the two-ended getRandomNumber, which advances
 * the engine's shared generator; getRandomNumberSeed and fgRangeRand advance the C library's
 * separate sequence, so seeding one leaves the other as it was. The scene id source and the motion
 * flag sit in function-local statics, built on first use, so their setters work even during static
 * initialisation.
 */
#include "game/Common.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include "engine/Clock.h"
#include "engine/Director.h"
#include "engine/Log.h"
#include "engine/Random.h"

int Common::getRandomNumber(int a, int b) {
    if (b < a) std::swap(a, b);
    // Equal ends return without a draw, so the shared sequence does not advance.
    if (a == b) return a;
    // The unbiased draw: values at or above range * scale would favour the low results.
    const std::uint32_t range = static_cast<std::uint32_t>(static_cast<std::int64_t>(b) - a + 1);
    std::mt19937& engine = bw::randomEngine();
    // From the lowest int to the highest, the count wraps to 0 and would divide by zero below.
    if (range == 0) return static_cast<int>(static_cast<std::int64_t>(a) + engine());  // all 2^32
    // For a die, range 6 gives scale 715827882 and limit 4294967292: the top four raw values are
    // redrawn, and value / scale falls evenly on 0 to 5.
    const std::uint32_t scale = 0xFFFFFFFFu / range;
    const std::uint32_t limit = range * scale;
    std::uint32_t value;
    do {
        value = static_cast<std::uint32_t>(engine());
    } while (value >= limit);
    return static_cast<int>(static_cast<std::int64_t>(a) + value / scale);
}

// A negative n works too, since the ends are swapped: -3 draws from [-3, 0].
int Common::getRandomNumber(int n) {
    return getRandomNumber(0, n);
}

int Common::getRandomNumberWithoutZero(int n) {
    return getRandomNumber(1, n);
}

float Common::getRandomNumberF(float a, float b) {
    const std::uint32_t u = static_cast<std::uint32_t>(bw::randomEngine()());
    return a + (b - a) * (static_cast<float>(u) * 0x1p-32f);
}

long Common::getRandomNumberSeed(long n) {
    if (n <= 0) return 0;
    return lrand48() % n;
}

float fgRangeRand(float a, float b) {
    const long r = lrand48();
    // lrand48 yields 31 bits, hence 2^-31 here against 2^-32 for the 32-bit engine draw.
    return a + (b - a) * (static_cast<float>(r) * 0x1p-31f);
}

std::int64_t Common::getCurMiliSeconds() {
    return static_cast<std::int64_t>(bw::wallClockSeconds() * 1000.0);
}

std::string Common::formatScore(std::string text) {
    // A leading minus sign is not a digit: "-123" stays "-123", not "-,123".
    const std::size_t sign = !text.empty() && text[0] == '-' ? 1 : 0;
    const std::size_t digits = text.size() - sign;
    if (digits <= 3) return text;
    std::string out = text.substr(0, sign);
    for (std::size_t i = 0; i < digits; ++i) {
        // With "1234567", 6 digits remain at i = 1 and 3 at i = 4, giving "1,234,567"; i > 0 keeps
        // "123456" from starting with a comma.
        if (i > 0 && (digits - i) % 3 == 0) out += ',';
        out += text[sign + i];
    }
    return out;
}

std::string Common::getScoreWithFormat(std::int32_t value) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%ld", static_cast<long>(value));
    return formatScore(buffer);
}

std::vector<std::string> Common::splitString(std::string text, const std::string& delimiter) {
    std::vector<std::string> pieces;
    if (delimiter.empty()) return {text};  // an empty delimiter would match forever
    std::size_t at;
    while ((at = text.find(delimiter)) != std::string::npos) {
        pieces.push_back(text.substr(0, at));
        text.erase(0, at + delimiter.size());
    }
    // What follows the last delimiter is a piece even when empty: "a," split at "," gives "a" and
    // "".
    pieces.push_back(text);
    return pieces;
}

float Common::getRotateAngleRad(bw::Vec2 a, bw::Vec2 b) {
    // The y difference is reversed to count clockwise with y up: straight up gives -90 degrees.
    return std::atan2(a.y - b.y, b.x - a.x);
}

float Common::getRotateAngle(bw::Vec2 a, bw::Vec2 b) {
    return getRotateAngleRad(a, b) * 57.29578f;
}

// Angles count counter-clockwise here, 90 being straight up, so a result of getRotateAngle must be
// negated before it is passed in.
bw::Vec2 Common::getNextPosFromAngle(bw::Vec2 position, float angleDegrees, float distance) {
    const float theta = angleDegrees * 0.0174532924f;
    return {position.x + distance * std::cos(theta), position.y + distance * std::sin(theta)};
}

bw::Vec2 Common::getNextPointFromLineSegment(bw::Vec2 a, bw::Vec2 b, float distance) {
    const float dx = b.x - a.x, dy = b.y - a.y;
    const float length = std::sqrt(dx * dx + dy * dy);
    if (length == 0.0f) return a;
    // The distance is not clamped: one longer than the segment lands beyond b, a negative one
    // behind a.
    return {a.x + dx / length * distance, a.y + dy / length * distance};
}

double Common::round(double value) {
    return std::round(value);
}

bw::Size Common::getScreenSize() {
    return bw::Director::getInstance()->getWinSize();
}

namespace {
Common::CurrentSceneIdSource& currentSceneIdSource() {
    static Common::CurrentSceneIdSource source;
    return source;
}
}  // namespace

void Common::setCurrentSceneIdSource(CurrentSceneIdSource source) {
    currentSceneIdSource() = std::move(source);
}

namespace {
bool& reduceMotion() {
    static bool on = false;
    return on;
}
}  // namespace

void Common::setReduceMotion(bool on) {
    reduceMotion() = on;
}

bool Common::isReduceMotion() {
    return reduceMotion();
}

bool Common::isPlayingScene() {
    const CurrentSceneIdSource& source = currentSceneIdSource();
    if (!source) {
        // A start-up that forgot the scene handler would otherwise just never save a game.
        static bool logged = false;
        if (!logged)
            bw::logMessage(">>> No scene handler installed: no scene counts as the playing scene");
        logged = true;
        return false;
    }
    return source() == kPlayingSceneId;
}
