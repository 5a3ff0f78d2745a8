// SceneHandler: the scene registry. It builds a scene from a scene id (1 main menu, 3 playing,
// 4 practice, 10 loading; any other id an empty scene), gives every scene but the loading screen the shared
// composition (Common::preloadData) and runs it in place of the current one at once.
//
// The playing scene lives in the gameplay layer; it is handed in as a factory at start-up
// (setPlayingSceneFactory) so that the registry does not depend on it. Without one, id 3 builds
// an empty scene and says so once in the log.
#pragma once

#include <cstdint>
#include <functional>

#include "engine/Ref.h"

namespace bw {
class Scene;
}

class SceneHandler : public bw::Ref {
  public:
    static constexpr std::int32_t kSceneMainMenu = 1;
    static constexpr std::int32_t kScenePlaying = 3;
    static constexpr std::int32_t kScenePractice = 4;
    static constexpr std::int32_t kSceneLoading = 10;

    static SceneHandler* sharedSceneHandler();

    virtual std::int32_t getCurSceneID() { return curSceneID_; }

    // The scene for the id, unstarted (autoreleased); null only when the screen cannot be made.
    bw::Scene* getSceneWithID(std::int32_t id);
    // Makes the id current, builds its scene and runs it (replacing the running one).
    void runSceneWithID(std::int32_t id);
    void restartScene() { runSceneWithID(curSceneID_); }

    // Builds the playing scene's root; installed by the gameplay layer.
    void setPlayingSceneFactory(std::function<bw::Scene*()> factory) {
        playingFactory_ = std::move(factory);
    }

  private:
    SceneHandler() = default;

    std::int32_t curSceneID_ = kScenePlaying;
    std::function<bw::Scene*()> playingFactory_;
};
