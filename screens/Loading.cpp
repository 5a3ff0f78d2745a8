// Loading: see the header.
#include "screens/Loading.h"

#include "engine/Sprite.h"
#include "game/Common.h"
#include "game/ScreenMargins.h"
#include "screens/SceneHandler.h"

bw::Scene* Loading::scene() {
    bw::Scene* scene = bw::Scene::create();
    if (Loading* layer = Loading::create()) scene->addChild(layer, 0);
    return scene;
}

bool Loading::init() {
    if (!initWithColor(bw::Color4B(255, 255, 255, 255))) return false;
    const bw::Size size = Common::getScreenSize();
    if (bw::Sprite* picture =
            bw::Sprite::createWithSpriteFrameName("compressed/game_bg/game_loading.png")) {
        picture->setPosition(bw::Vec2(size.width * 0.5f, size.height * 0.5f));
        // The margins of a screen of another shape continue the picture, not the white.
        MarginFill::attach(picture);
        addChild(picture, 0);
    }
    scheduleOnce([this](float dt) { start(dt); }, 3.0f, "loading_start");
    return true;
}

void Loading::start(float) {
    SceneHandler::sharedSceneHandler()->runSceneWithID(SceneHandler::kSceneMainMenu);
}
