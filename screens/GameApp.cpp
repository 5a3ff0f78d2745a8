// GameApp: see the header.
#include "screens/GameApp.h"

#include "engine/Director.h"
#include "engine/KeyValueStore.h"
#include "game/Common.h"
#include "game/CommonGame.h"
#include "screens/SceneHandler.h"

void GameApp::initContextAttributes() {
    bw::Application::setContextAttributes(bw::ContextAttributes{8, 8, 8, 8, 24, 8});
}

bool GameApp::applicationDidFinishLaunching() {
    bw::Director::getInstance()->setAnimationInterval(1.0 / 60);
    // Must come before the first scene, which relies on the design resolution and the preloaded
    // images.
    Common::initGame();
    // Only Android passes through the loading screen; other platforms go straight to the main
    // menu.
    SceneHandler::sharedSceneHandler()->runSceneWithID(Common::isAndroid()
                                                           ? SceneHandler::kSceneLoading
                                                           : SceneHandler::kSceneMainMenu);
    return true;
}

// The frame loop stops before the save, and the flush comes last so that it covers whatever the
// save put in the store.
void GameApp::applicationDidEnterBackground() {
    bw::Director::getInstance()->stopAnimation();
    CommonGame::saveGame();
    bw::KeyValueStore::getInstance()->flush();
}

void GameApp::applicationWillEnterForeground() {
    bw::Director::getInstance()->startAnimation();
}
