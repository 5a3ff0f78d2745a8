// SceneHandler: see the header.
#include "screens/SceneHandler.h"

#include "engine/Director.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "game/Common.h"
#include "screens/Loading.h"
#include "screens/MainMenu.h"
#include "screens/PracticeScreen.h"

// Turns scene ids into scenes and gives them to the director. runSceneWithID records the id, has
// getSceneWithID build the scene, then replaces the current scene or starts the first one. The
// playing scene comes from the installed factory, so that must be set before its id is run.
SceneHandler* SceneHandler::sharedSceneHandler() {
    static SceneHandler* handler = new SceneHandler();  // kept for the whole process
    return handler;
}

bw::Scene* SceneHandler::getSceneWithID(std::int32_t id) {
    bw::Scene* scene = bw::Scene::create();
    switch (id) {
        case kScenePlaying:
            Common::checkAndShowAdPopup();
            if (playingFactory_) {
                scene = playingFactory_();
            } else {
                // Static, so the message is logged once per process, however often the scene is
                // asked for.
                static bool told = false;
                if (!told) bw::logMessage(">>> no playing scene is installed; scene 3 stays empty");
                told = true;
            }
            break;
        case kSceneLoading:
            return Loading::scene();
        case kSceneMainMenu:
            scene = MainMenu::scene();
            break;
        case kScenePractice:
            scene = PracticeScreen::scene();
            break;
        default:
            break;
    }
    if (scene) Common::preloadData(scene);
    return scene;
}

void SceneHandler::runSceneWithID(std::int32_t id) {
    curSceneID_ = id;  // before the build, so everything it calls sees the new id
    bw::Scene* scene = getSceneWithID(id);
    if (!scene) return;
    bw::Director* director = bw::Director::getInstance();
    // A scene that is queued but not yet running counts too, so a second call before it starts
    // replaces it.
    if (director->getRunningScene() || director->getNextScene())
        director->replaceScene(scene);
    else
        director->runWithScene(scene);
}
