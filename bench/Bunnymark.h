// The bunnymark: N copies of one 32 x 32 picture thrown across a 768 x 1024 field, falling with
// gravity and bouncing off its edges, every one a Sprite node of its own. It is the scene the
// renderer's speed is compared on with other 2-D engines (bench/peers/ draws the same one with
// them): the same picture (bunnyPixels), the same throws from the same seed (BunnyRandom), the
// same motion (BunnyMotion), y down as those engines count, turned to y up for ours.
//
// A run, whatever the host: BunnyApp launches a scene of `count` bunnies; every frame moves them
// all (a scheduled update) and draws them; BunnyTimes adds up each measured frame's time, which
// is the Director's own measure (update + draw submission).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/Application.h"

namespace bwbench {

inline constexpr float kBunnyFieldWidth = 768;
inline constexpr float kBunnyFieldHeight = 1024;
inline constexpr int kBunnySize = 32;
inline constexpr std::uint32_t kBunnySeed = 20260427;

// The picture, kBunnySize texels square, rows top to bottom, straight alpha: a pale round body
// with two ears and a dark eye, on a clear background. The pages beside it compute the same.
std::vector<std::uint8_t> bunnyPixels();

// A small generator every peer can repeat exactly (32-bit arithmetic only): next() in [0, 1).
class BunnyRandom {
  public:
    explicit BunnyRandom(std::uint32_t seed) : state_(seed) {}
    double next();

  private:
    std::uint32_t state_;
};

// One bunny's motion in field coordinates, y down from the top edge.
struct BunnyMotion {
    float x = 0, y = 0;
    float speedX = 0, speedY = 0;

    // Thrown from the top-left corner.
    static BunnyMotion thrown(BunnyRandom& random);
    // One frame: gravity, then a bounce off whichever edge was passed.
    void step(BunnyRandom& random);
};

// The bunnies' scene, straight away.
class BunnyApp : public bw::Application {
  public:
    explicit BunnyApp(int count) : count_(count) {}
    bool applicationDidFinishLaunching() override;
    void applicationDidEnterBackground() override {}
    void applicationWillEnterForeground() override {}

  private:
    int count_;
};

// Frame times of a run; the figures are in milliseconds.
class BunnyTimes {
  public:
    struct Summary {
        std::size_t frames = 0;
        double meanMs = 0, medianMs = 0, p99Ms = 0, maxMs = 0;
        double drawCalls = 0;  // a frame, mean
    };
    void add(double seconds, std::uint64_t drawCalls);
    std::size_t frames() const { return ms_.size(); }
    Summary summary() const;

  private:
    std::vector<double> ms_;
    std::uint64_t drawCalls_ = 0;
};

// What every bunnymark program prints for a run, one line a run, and its JSON.
std::string bunnyLine(const char* engine, int count, const BunnyTimes::Summary& s);
std::string bunnyJson(const char* engine, int count, const BunnyTimes::Summary& s);

}  // namespace bwbench
