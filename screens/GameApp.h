// GameApp: the game's application object, the same on every host. Launching sets 60 frames a
// second, runs Common::initGame and opens the loading screen; going to the background stops the
// frame loop and saves the game in progress; coming back only restarts the loop.
#pragma once

#include "engine/Application.h"

class GameApp : public bw::Application {
  public:
    void initContextAttributes() override;
    bool applicationDidFinishLaunching() override;
    void applicationDidEnterBackground() override;
    void applicationWillEnterForeground() override;
};
