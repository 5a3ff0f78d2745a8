// GameApp: see the header.
#include "app/GameApp.h"

#include <cstdlib>

#include "app/AppLinks.h"
#include "engine/Director.h"
#include "engine/KeyValueStore.h"
#include "engine/Random.h"
#include "engine/Scene.h"
#include "fx/CommonEffect.h"
#include "game/Common.h"
#include "game/CommonGame.h"
#include "game/GamePersonalDrawings.h"
#include "gameplay/PlayingParent.h"
#include "recognizer/CommonLibTouchRecognizer.h"
#include "screens/SceneHandler.h"

void GameApp::initContextAttributes() {
    bw::Application::setContextAttributes(bw::ContextAttributes{8, 8, 8, 8, 24, 8});
}

bool GameApp::applicationDidFinishLaunching() {
    installAppLinks();
    bw::Director::getInstance()->setAnimationInterval(1.0 / 60);
    Common::initGame();
    CommonEffect::sharedEffect()->preloadParticles();
    // The player's own drawings join the recognizer, which is built now, while the game
    // loads, so that the first stroke in play costs no more than any other.
    GamePersonalDrawings::install();
    DollarRecognizer::CommonLibTouchRecognizer::prepare();
    if (seed_) {
        bw::seedRandom(*seed_);
        srand48(static_cast<long>(*seed_));
    }
    SceneHandler::sharedSceneHandler()->runSceneWithID(
        Common::isAndroid() ? SceneHandler::kSceneLoading : SceneHandler::kSceneMainMenu);
    return true;
}

void GameApp::applicationDidEnterBackground() {
    bw::Director::getInstance()->stopAnimation();
    if (bw::Scene* scene = bw::Director::getInstance()->getRunningScene())
        if (auto* playing = dynamic_cast<PlayingParent*>(scene->getChildByTag(kTagMainLayer)))
            playing->openGameOverNow();
    CommonGame::saveGame();
    bw::KeyValueStore::getInstance()->flush();
}

void GameApp::applicationWillEnterForeground() {
    bw::Director::getInstance()->startAnimation();
}
