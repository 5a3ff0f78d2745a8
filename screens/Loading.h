// Loading: the first screen, a white layer with the loading picture, which moves on to the
// main menu after three seconds whatever the preloading did.
#pragma once

#include "engine/Scene.h"

class Loading : public bw::LayerColor {
  public:
    BW_CREATE_FUNC(Loading)
    static bw::Scene* scene();

    bool init() override;
    void start(float dt);

  protected:
    Loading() = default;
};
