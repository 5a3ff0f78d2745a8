// Common's scene-flow and popup helpers: the one-time start-up, the composition every scene
// gets, the interstitial ad pacing, and the pause/resume of a node under a popup.
#include <cstdlib>
#include <ctime>

#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/GridNode.h"
#include "engine/Label.h"
#include "engine/Menu.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"
#include "engine/SpriteFrame.h"
#include "engine/View.h"
#include "fx/CommonSound.h"
#include "game/Common.h"
#include "game/CommonGame.h"
#include "platform/CommonPlatform.h"
#include "screens/SceneHandler.h"

namespace {

// Tags by which nodes are found again. The ad layer is the last of those addOtherLayers creates;
// the grid hangs under the main layer, not under the scene.
constexpr int kTagAdLayer = 4;
constexpr int kTagMenu = 9;
constexpr int kTagPopup = 10;
constexpr int kTagGrid = 100;

constexpr float kMinimumTextCss = 12.0f;
constexpr float kMinimumTouchCss = 44.0f;

// Milliseconds: ten seconds before the first ad popup may show, five minutes between later ones.
constexpr std::int32_t kAdFirstDelayMs = 10000;
constexpr std::int32_t kAdRepeatDelayMs = 300000;

// The packs every screen draws from, as (plist, texture) pairs.
const char* const kPacks[][2] = {
    {"images_pack_0.plist", "images_pack_0.png"},
    {"images_pack_cp_0.plist", "images_pack_cp_0.png"},
    {"images_pack_cp_1.plist", "images_pack_cp_1.png"},
};

const char* const kEffects[] = {
    "click.mp3",       "flash_sound.mp3",      "weapon_unlock.mp3",      "element_fall.mp3",
    "element_hit.mp3", "element_attack.mp3",   "game_over_inc_coin.mp3", "game_over.mp3",
    "skill_laser.mp3", "skill_life_steal.mp3", "skill_explosion.mp3",    "skill_poison.mp3",
    "weapon_fly.mp3",  "stroke_miss.mp3",
};

}  // namespace

// One countdown for the whole program, so changing scenes neither restarts nor shortens the wait.
std::int32_t Common::admobPopupDelay = kAdFirstDelayMs;

// Runs once, before the first scene. The search paths are set before the preloads, which ask for
// their files by bare name.
void Common::initGame() {
    srand48(static_cast<long>(std::time(nullptr)));
    CommonPlatform* platform = CommonPlatform::sharedPlatform();
    platform->showAdBanner();
    platform->initAdPopup();
    platform->initGameCenter();
    if (bw::View* view = bw::Director::getInstance()->getView())
        view->setDesignResolutionSize(768, 1024, bw::ResolutionPolicy::ShowAll);
    // Readable and touchable however small the screen shows the field (a phone's 390 CSS
    // pixels across are half a point each): text of 12 CSS pixels at least, buttons that take
    // a touch over 44 × 44.
    bw::Label::setMinimumTextSize(kMinimumTextCss);
    bw::Menu::setMinimumTouchSize(kMinimumTouchCss);
    std::vector<std::string> paths;
    if (isAndroid() || isWp8())
        paths = {"fonts", "images_particles", isWp8() ? "images_pack_wp" : "images_pack", "musics",
                 "sounds"};
    bw::FileUtils::getInstance()->setSearchPaths(paths);
    preloadImages();
    preloadMusic();
}

void Common::preloadImages() {
    for (const auto& pack : kPacks) {
        bw::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(pack[0]);
        bw::SpriteBatchNode::create(pack[1], 29);  // loads the texture; the batch is dropped
    }
}

void Common::preloadMusic() {
    CommonSound* sound = CommonSound::sharedSound();
    for (const char* effect : kEffects) sound->preloadEffect(effect);
    sound->preloadBg("background.mp3");
}

// Gives a scene its shared parts. The extra layers go in first because the ad layer is then looked
// up among them, in the scene passed in and not in the running one. The main layer must already be
// a child of the scene, or addNodeGrid adds no grid.
void Common::preloadData(bw::Scene* scene) {
    addOtherLayers(scene);
    CommonPlatform::sharedPlatform()->checkAdBanner();
    bw::Node* adLayer = getCurOtherLayer(scene, kTagAdLayer);
    runPopupAdTimer(adLayer);
    CommonSound::sharedSound()->initSoundPoolListener(adLayer);
    addNodeGrid(scene);
    CommonPlatform::sharedPlatform()->sendGameScreenAnalytic(getGAScreenName().c_str());
}

void Common::addOtherLayers(bw::Scene* scene) {
    // Tags 2, 3 and 4 get z-orders 1, 2 and 3, so the ad layer lies on top of the other two.
    for (int tag = 2; tag <= 4; ++tag) scene->addChild(bw::Layer::create(), tag - 1, tag);
}

bw::Node* Common::getCurOtherLayer(int tag) {
    return getCurOtherLayer(bw::Director::getInstance()->getRunningScene(), tag);
}

bw::Node* Common::getCurOtherLayer(bw::Node* scene, int tag) {
    return scene ? scene->getChildByTag(tag) : nullptr;
}

void Common::addNodeGrid(bw::Scene* scene) {
    if (bw::Node* main = scene->getChildByTag(kTagMainLayer))
        main->addChild(bw::GridNode::create(), 1, kTagGrid);
}

void Common::runPopupAdTimer(bw::Node* layer) {
    if (!layer) return;
    // The countdown moves only while a scheduled layer is ticking, so each scene needs its own
    // timer to carry it on.
    layer->schedule([](float dt) { _runPopupAdTimerCB(dt); }, "popup_ad_timer");
}

void Common::_runPopupAdTimerCB(float dt) {
    // The cast drops the fraction of a millisecond: a frame of 1/60 s takes off 16, so the first
    // 10000 ms last 625 frames, about 10.4 seconds. The value goes on falling below zero until
    // checkAndShowAdPopup resets it.
    admobPopupDelay -= static_cast<std::int32_t>(dt * 1000);
}

// Can be called as often as wanted: it does nothing until the countdown has run out. The long
// delay starts with the request, whatever comes of it.
void Common::checkAndShowAdPopup() {
    if (admobPopupDelay > 0) return;
    admobPopupDelay = kAdRepeatDelayMs;
    CommonPlatform::sharedPlatform()->showAdPopup();
}

void Common::openLeaderBoardByType(const char* leaderboardId) {
    CommonPlatform::sharedPlatform()->showLeaderBoard(leaderboardId);
}

// Depends on the scene ID at the moment of the call. Every scene but the playing one is reported
// as the main menu.
std::string Common::getGAScreenName() {
    return SceneHandler::sharedSceneHandler()->getCurSceneID() == SceneHandler::kScenePlaying
               ? "Mode Mission"
               : "Main Menu Screen";
}

// Looks at direct children only, so a popup nested deeper does not count.
bool Common::isOnPopupOpen(bw::Node* node) {
    if (!node) return false;
    for (bw::Node* child : node->getChildren())
        if (child->getTag() == kTagPopup) return true;
    return false;
}

// Reaches only direct children that carry the menu tag and really are menus. The menus inside a
// popup lie one level deeper and keep working while those of the node beneath are off.
void Common::setMenuStatus(bw::Node* node, bool enabled) {
    if (!node) return;
    for (bw::Node* child : node->getChildren())
        if (child->getTag() == kTagMenu)
            if (auto* menu = dynamic_cast<bw::Menu*>(child)) menu->setEnabled(enabled);
}

void Common::layerPause(bw::Node* node) {
    if (!node) return;
    setMenuStatus(node, false);
    node->pause();
}

// Undoes layerPause in the opposite order. Pauses are not counted for the menus: one resume
// enables them again after several pauses.
void Common::layerResume(bw::Node* node) {
    if (!node) return;
    node->resume();
    setMenuStatus(node, true);
}

// Searches the running scene, and gives null when there is no scene, main layer or grid.
bw::Node* Common::getNodeGrid() {
    bw::Node* main = getCurOtherLayer(kTagMainLayer);
    return main ? main->getChildByTag(kTagGrid) : nullptr;
}

void Common::restoreNodeGrid() {
    auto* grid = dynamic_cast<bw::GridNode*>(getNodeGrid());
    if (!grid) return;
    // An idle grid node drops the grid its last effect left behind, while a running effect keeps
    // its grid until a later call.
    if (grid->getNumberOfRunningActions() == 0 && grid->getGrid()) grid->setGrid(nullptr);
    // Once the game is over a running effect is not waited for. Its actions are stopped first, so
    // none is left working on a grid that has been removed.
    if (CommonGame::isOver) {
        grid->stopAllActions();
        grid->setGrid(nullptr);
    }
}
