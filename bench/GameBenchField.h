// The playing field the frame-time benchmarks measure, one piece for every program that runs
// it (bench_game on the headless host with the null renderer, the browser game's ?bench page on
// WebGL), so they all time the very same scene: the real playing layer with its manager,
// launched straight into play from a fixed seed, its field kept filled to a scenario's
// population of elements and weapons in the air, and the game kept from ending.
//
// A run, whatever the host:
//   1. the host launches GameBenchApp and steps one frame (the playing scene enters);
//   2. attach() sets the layer up for the scenario;
//   3. every frame after that: topUp(), then the host steps the frame, kFrameSeconds long;
//   4. the first kWarmUpFrames of those are not measured; FrameTimes adds up the rest, each
//      with the Director's own measure (update + draw submission) and its draw calls.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "engine/Application.h"

class GameManager;
class PlayingSword;

namespace bwbench {

inline constexpr float kFrameSeconds = 1.0f / 60.0f;
inline constexpr int kWarmUpFrames = 180;  // lets the effects of the first hits fill the screen
inline constexpr std::uint32_t kSeed = 20260101;

struct Scenario {
    const char* name;
    int elements;     // kept on the field
    int projectiles;  // kept in the air
    int weaponType;
    std::vector<std::int32_t> skills;  // of the configured weapon
    int bossPercent;                   // of the elements placed
    int veteranPercent;                // veterans spawn attacking children
    int poisonedPercent;               // poisoned when placed
};

// Every scenario, the heaviest first.
std::span<const Scenario> scenarios();
// The scenario of that name (as bench_game names its benchmarks), or null.
const Scenario* findScenario(std::string_view name);

// The playing scene straight away, with no menu, popup or saved game in between; the engine's
// random generator and the C library's both from kSeed.
class GameBenchApp : public bw::Application {
  public:
    bool applicationDidFinishLaunching() override;
    void applicationDidEnterBackground() override {}
    void applicationWillEnterForeground() override {}
};

class GameBenchField {
  public:
    explicit GameBenchField(const Scenario& scenario) : scenario_(scenario) {}

    // Once the playing scene has entered: level 20 (every shape in play), the scenario's weapon
    // with its skills, and neither the weapon choice nor the level-up popup of a new game.
    // False when the running scene is not the playing one.
    bool attach();
    bool attached() const { return layer_ != nullptr; }

    // Fills the field up to the scenario's population and keeps the game from ending.
    void topUp();

    std::size_t elements() const;
    std::size_t projectiles() const;

  private:
    const Scenario& scenario_;
    PlayingSword* layer_ = nullptr;
    GameManager* manager_ = nullptr;
};

// The measured frames of a run.
class FrameTimes {
  public:
    struct Summary {
        std::size_t frames = 0;
        double meanMs = 0;
        double p99Ms = 0;  // nearest rank: the smallest time that 99 % of the frames do not exceed
        double drawCalls = 0;  // a frame, mean
        std::uint64_t maxDrawCalls = 0;
        double elements = 0;     // on the field, mean
        double projectiles = 0;  // in the air, mean
    };

    void add(double seconds, std::uint64_t drawCalls, std::size_t elements,
             std::size_t projectiles);
    std::size_t frames() const { return ms_.size(); }
    // All zero before the first frame.
    Summary summary() const;

  private:
    std::vector<double> ms_;
    double drawCalls_ = 0, elements_ = 0, projectiles_ = 0;
    std::uint64_t maxDrawCalls_ = 0;
};

}  // namespace bwbench
