// GameApp: the game's application object, the same on every host. Launching wires the layers
// together (installAppLinks), sets 60 frames a second, runs Common::initGame and opens the
// loading screen; going to the background stops the
// frame loop and saves the game in progress; coming back only restarts the loop.
#pragma once

#include <cstdint>
#include <optional>

#include "engine/Application.h"

class GameApp : public bw::Application {
  public:
    // With a seed, every random generator of the game starts from it (replays, tests, bots);
    // without, the engine's from the system and the C library's from the clock.
    explicit GameApp(std::optional<std::uint32_t> seed = std::nullopt) : seed_(seed) {}

    void initContextAttributes() override;
    bool applicationDidFinishLaunching() override;
    void applicationDidEnterBackground() override;
    void applicationWillEnterForeground() override;

  private:
    std::optional<std::uint32_t> seed_;
};
