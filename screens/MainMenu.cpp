// MainMenu: see the header.
#include "screens/MainMenu.h"

#include "engine/Menu.h"
#include "engine/Sprite.h"
#include "fx/CommonEffect.h"
#include "fx/CommonSound.h"
#include "game/Common.h"
#include "game/CommonStorage.h"
#include "game/ScreenMargins.h"
#include "platform/CommonPlatform.h"
#include "screens/PopupMore.h"
#include "screens/SceneHandler.h"
#include "screens/ScreenButtons.h"

namespace {

// The two handlers of a switch treat a foreign tag differently: _toggleBtn turns anything but
// kTagOff into off, while _displayByTag draws anything but kTagOn as off. So addTop gives both
// sprites one of these tags before either is drawn or tapped.
constexpr int kTagOn = 1;
constexpr int kTagOff = 2;

}  // namespace

bw::Scene* MainMenu::scene() {
    bw::Scene* scene = bw::Scene::create();
    // The tag lets other code find the layer from the running scene, as PopupBoard::show does. If
    // the layer cannot be created, the scene is still returned, with nothing in it.
    if (MainMenu* layer = MainMenu::create()) scene->addChild(layer, 0, kTagMainLayer);
    return scene;
}

// Builds the screen once, back to front. A false return stops before anything is added to the
// layer.
bool MainMenu::init() {
    if (!initWithColor(bw::Color4B(255, 255, 255, 255))) return false;
    _initData();
    CommonSound::sharedSound()->playBg("background.mp3");
    addBg();
    addTop();
    addMid();
    addBottom();
    // The preloading waits one second and runs once, so the menu is built before that work starts.
    scheduleOnce([this](float dt) { _preloadAllEffect(dt); }, 1.0f, "preload_all_effect");
    return true;
}

void MainMenu::addBg() {
    const bw::Size size = Common::getScreenSize();
    // Without the picture the layer stays plain white and the rest of the menu is still built.
    if (bw::Sprite* bg = bw::Sprite::createWithSpriteFrameName("playing/others/game_bg.png")) {
        bg->setPosition(bw::Vec2(size.width * 0.5f, size.height * 0.5f));
        MarginFill::attach(bg);
        addChild(bg, 0);
    }
}

void MainMenu::addTop() {
    const bw::Size size = Common::getScreenSize();
    soundToggle_ = bw::Sprite::createWithSpriteFrameName("buttons/btn_sound_on.png");
    musicToggle_ = bw::Sprite::createWithSpriteFrameName("buttons/btn_music_on.png");

    // The switch sprite is itself the item's normal picture, with no pressed one, so changing the
    // sprite's frame changes what the item shows. The members keep pointers to the same sprites
    // for the callbacks.
    auto* music =
        bw::MenuItemSprite::create(musicToggle_, nullptr, [this](bw::Ref* s) { _cbMusic(s); });
    auto* sound =
        bw::MenuItemSprite::create(soundToggle_, nullptr, [this](bw::Ref* s) { _cbSound(s); });
    auto* leaderboard =
        screens::makeButton("buttons/btn_leaderboard.png", "buttons/btn_leaderboard_clicked.png",
                            [this](bw::Ref* s) { _cbLeaderBoard(s); });
    auto* rate = screens::makeRateButton([this](bw::Ref* s) { _cbRate(s); });
    auto* more = screens::makeButton("buttons/btn_more.png", "buttons/btn_more_clicked.png",
                                     [this](bw::Ref* s) { _cbMore(s); });
    bw::Menu* menu = topMenu_ = bw::Menu::create({music, sound, leaderboard, rate, more});
    // The items are taken out before the row is aligned, so those left close up and stay centred:
    // five items with the game service, two (music, sound) without it.
    if (!Common::isAvailableGameCenter()) {
        menu->removeChild(leaderboard, true);
        menu->removeChild(rate, true);
        menu->removeChild(more, true);
    }
    menu->alignItemsHorizontallyWithPadding(50);
    menu->setPosition(bw::Vec2(size.width * 0.5f, size.height * 0.175f));
    addChild(menu, 3, 9);

    CommonStorage* storage = CommonStorage::sharedStorage();
    // The stored settings become tags first, because _displayByTag picks the picture from the tag
    // alone.
    soundToggle_->setTag(storage->getSound() ? kTagOn : kTagOff);
    musicToggle_->setTag(storage->getMusic() ? kTagOn : kTagOff);
    _displayByTag(soundToggle_, kKindSound);
    _displayByTag(musicToggle_, kKindMusic);
}

void MainMenu::addMid() {
    const bw::Size size = Common::getScreenSize();
    auto* play = playButton_ =
        screens::makeButton("buttons/btn_play.png", "buttons/btn_play_clicked.png",
                            [this](bw::Ref*) { _cbModePlay(); });
    bw::Menu* menu = bw::Menu::create({play});
    menu->setPosition(bw::Vec2(size.width * 0.5f, size.height * 0.6f));
    addChild(menu, 1, 9);
    // Practice stands apart from the row of switches along the bottom, which keeps its places.
    practiceButton_ =
        screens::makeButton("buttons/btn_practice.png", "buttons/btn_practice_clicked.png",
                            [this](bw::Ref* s) { _cbPractice(s); });
    bw::Menu* practice = bw::Menu::create({practiceButton_});
    practice->setPosition(bw::Vec2(size.width * 0.5f, size.height * 0.43f));
    addChild(practice, 1, 9);
}

// Changes the picture and leaves the tag as it is. A kind other than kKindMusic is drawn as the
// sound switch.
void MainMenu::_displayByTag(bw::Sprite* toggle, int kind) {
    if (!toggle) return;
    const bool on = toggle->getTag() == kTagOn;
    if (kind == kKindMusic)
        Common::setSpriteFrame(toggle,
                               on ? "buttons/btn_music_on.png" : "buttons/btn_music_off.png");
    else
        Common::setSpriteFrame(toggle,
                               on ? "buttons/btn_sound_on.png" : "buttons/btn_sound_off.png");
}

void MainMenu::_toggleBtn(bw::Sprite* toggle, int kind) {
    if (!toggle) return;
    // Flips the state before drawing it, so the picture shows the new state: tag 1 becomes 2 and
    // the off picture appears.
    toggle->setTag(toggle->getTag() == kTagOff ? kTagOn : kTagOff);
    _displayByTag(toggle, kind);
}

// Takes the new state from the tag after the flip, stores it, and applies it at once by starting
// or stopping the background music.
void MainMenu::_cbMusic(bw::Ref*) {
    _toggleBtn(musicToggle_, kKindMusic);
    const bool on = musicToggle_->getTag() == kTagOn;
    CommonStorage::sharedStorage()->setMusic(on);
    if (on)
        CommonSound::sharedSound()->playBg("background.mp3");
    else
        CommonSound::sharedSound()->stopBg();
}

void MainMenu::_cbSound(bw::Ref*) {
    // Unlike the music switch, this one stores the setting and starts or stops nothing itself.
    _toggleBtn(soundToggle_, kKindSound);
    CommonStorage::sharedStorage()->setSound(soundToggle_->getTag() == kTagOn);
}

void MainMenu::_cbLeaderBoard(bw::Ref*) {
    screens::playClick();
    Common::openLeaderBoardByType("");
}

void MainMenu::_cbRate(bw::Ref*) {
    screens::playClick();
    CommonPlatform::sharedPlatform()->goRating();
}

void MainMenu::_cbMore(bw::Ref*) {
    screens::playClick();
    // The popup is given this layer as its owner but is added to the scene, beside the layer, at
    // the height and tag shared by popups there. PopupBoard::show relies on that tag to see that a
    // popup is open. The layer must already be in a scene, or getParent() gives nothing to add to.
    if (PopupMore* popup = PopupMore::create(this))
        getParent()->addChild(popup, PopupParent::kZOrderOnScene, PopupParent::kTagPopup);
}

void MainMenu::_cbModePlay() {
    screens::playClick();
    SceneHandler::sharedSceneHandler()->runSceneWithID(SceneHandler::kScenePlaying);
}

// Differs from _cbModePlay in the scene it asks for; neither passes a level or weapon.
void MainMenu::_cbPractice(bw::Ref*) {
    screens::playClick();
    SceneHandler::sharedSceneHandler()->runSceneWithID(SceneHandler::kScenePractice);
}

void MainMenu::_preloadAllEffect(float) {
    CommonEffect::sharedEffect()->preloadAllEffect(this);
}
