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
        addChild(picture, 1);
    }
    // The margins of a screen of another shape, not white: the field's background goes on
    // there (the same sky and hills as the loading picture, without its words), mirrored.
    if (bw::Sprite* bg = bw::Sprite::createWithSpriteFrameName("playing/others/game_bg.png")) {
        bg->setPosition(bw::Vec2(size.width * 0.5f, size.height * 0.5f));
        MarginFill::attach(bg);
        addChild(bg, 0);
    }
    scheduleOnce([this](float dt) { start(dt); }, 3.0f, "loading_start");
    return true;
}

void Loading::start(float) {
    SceneHandler::sharedSceneHandler()->runSceneWithID(SceneHandler::kSceneMainMenu);
}
