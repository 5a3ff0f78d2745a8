// PopupOverGame, PopupPause and PopupGameOver: see their headers.
#include "screens/PopupPause.h"

#include <algorithm>
#include <cstdint>

#include "engine/ActionInstant.h"
#include "engine/ActionInterval.h"
#include "fx/CommonSound.h"
#include "game/Common.h"
#include "game/CommonGame.h"
#include "game/CommonStorage.h"
#include "platform/CommonPlatform.h"
#include "screens/MainMenu.h"
#include "screens/PopupConfirm.h"
#include "screens/PopupGameOver.h"
#include "screens/PopupMore.h"
#include "screens/SceneHandler.h"
#include "screens/ScreenButtons.h"

namespace {

// Builds the pause and game-over popups from boards, titles and rows of buttons, and carries out
// what the buttons ask. Pause puts a nested confirmation before restart and home, while game over
// acts on them at once. Game over also reads the gold balance, then saves and submits the result
// while it is being built, and afterwards only animates: a scheduled _updateGold moves shownGold_
// up to targetGold_ and showGoldAdded shows what is left. The order of reading before saving is
// what gives the count its starting point.
void addBoard(bw::Node* popup, const char* inner, float innerY) {
    const bw::Size size = Common::getScreenSize();
    if (auto* outer =
            bw::Sprite::createWithSpriteFrameName("compressed/mix/popup_board_outer_large.png")) {
        outer->setPosition(bw::Vec2(size.width * 0.5f, size.height * 0.5f));
        popup->addChild(outer, 0);
    }
    if (auto* board = bw::Sprite::createWithSpriteFrameName(inner)) {
        board->setPosition(bw::Vec2(size.width * 0.5f, size.height * innerY));
        popup->addChild(board, 1);
    }
}

// A sprite that cannot be made is skipped and the popup is still built. Order 5 puts the title
// above the boards (0 and 1) and the menus (3).
void addTitle(bw::Node* popup, const char* frame) {
    const bw::Size size = Common::getScreenSize();
    if (auto* title = bw::Sprite::createWithSpriteFrameName(frame)) {
        title->setPosition(bw::Vec2(size.width * 0.5f, size.height * 0.82f));
        popup->addChild(title, 5);
    }
}

// Opens the more-games gallery nested in a popup.
void openMore(PopupParent* popup) {
    screens::playClick();
    // The popup tag also keeps the gallery out of the measurement when the popup beneath is
    // fitted.
    if (PopupMore* more = PopupMore::create(popup))
        popup->addChild(more, PopupParent::kZOrderOnPopup, PopupParent::kTagPopup);
}

// A confirmation nested in a popup, showing the text images of `number`.
void askNested(PopupParent* popup, int number, PopupConfirm::Action yes) {
    const bw::Size size = Common::getScreenSize();
    if (PopupConfirm* confirm = PopupConfirm::create(popup, std::move(yes))) {
        confirm->setSpriteText(number, bw::Vec2(size.width * 0.5f, size.height * 0.55f));
        popup->addChild(confirm, PopupParent::kZOrderOnPopup, PopupParent::kTagPopup);
    }
}

void openLeaderboard() {
    screens::playClick();
    Common::openLeaderBoardByType(CommonGame::getLeaderBoardType().c_str());
}

}  // namespace

// --- PopupOverGame ---

bw::Menu* PopupOverGame::makeServiceMenu() {
    // The caller aligns, places and adds the menu. Its callbacks capture this popup, so the menu
    // must not outlive it.
    serviceMenu_ = bw::Menu::create(
        {screens::makeButton("buttons/btn_leaderboard.png", "buttons/btn_leaderboard_clicked.png",
                             [this](bw::Ref* s) { _cbGameCenter(s); }),
         screens::makeRateButton([this](bw::Ref* s) { _cbRate(s); }),
         screens::makeButton("buttons/btn_more.png", "buttons/btn_more_clicked.png",
                             [this](bw::Ref* s) { _cbMore(s); })});
    return serviceMenu_;
}

void PopupOverGame::_cbGameCenter(bw::Ref*) {
    openLeaderboard();
}

void PopupOverGame::_cbRate(bw::Ref*) {
    screens::playClick();
    CommonPlatform::sharedPlatform()->goRating();
}

void PopupOverGame::_cbMore(bw::Ref*) {
    openMore(this);
}

// --- PopupPause ---

PopupPause* PopupPause::create(bw::Node* owner) {
    return makePopup<PopupPause>(owner);
}

void PopupPause::_initBg() {
    addBoard(this, "compressed/mix/popup_board_inner_setting.png", 0.5f);
}

// Three rows at 0.625, 0.5 and 0.375 of the height. All carry kTagMenu, the tag by which a nested
// popup's owner has its menus disabled.
void PopupPause::_initView() {
    const bw::Size size = Common::getScreenSize();
    addTitle(this, "setting/popup_title_pause.png");

    auto* back = backButton_ = screens::makeButton(
        "buttons/btn_back.png", "buttons/btn_back_clicked.png", [this](bw::Ref* s) { _cbBack(s); });
    auto* restart = restartButton_ =
        screens::makeButton("buttons/btn_restart.png", "buttons/btn_restart_clicked.png",
                            [this](bw::Ref* s) { _cbRestart(s); });
    menus_[0] = bw::Menu::create({back, restart});
    menus_[0]->alignItemsHorizontallyWithPadding(50);
    menus_[0]->setPosition(bw::Vec2(size.width * 0.5f, size.height * 0.625f));
    addChild(menus_[0], 3, kTagMenu);

    auto* home = homeButton_ = screens::makeButton(
        "buttons/btn_home.png", "buttons/btn_home_clicked.png", [this](bw::Ref* s) { _cbHome(s); });
    musicToggle_ = bw::Sprite::createWithSpriteFrameName("buttons/btn_music_on.png");
    soundToggle_ = bw::Sprite::createWithSpriteFrameName("buttons/btn_sound_on.png");
    // The sprite is the button's own picture, so changing the sprite later changes the button.
    // There is no separate pressed picture.
    auto* music =
        bw::MenuItemSprite::create(musicToggle_, nullptr, [this](bw::Ref*) { _cbMusic(); });
    auto* sound =
        bw::MenuItemSprite::create(soundToggle_, nullptr, [this](bw::Ref*) { _cbSound(); });
    menus_[1] = bw::Menu::create({home, music, sound});
    menus_[1]->alignItemsHorizontallyWithPadding(50);
    menus_[1]->setPosition(bw::Vec2(size.width * 0.5f, size.height * 0.5f));
    addChild(menus_[1], 3, kTagMenu);
    CommonStorage* storage = CommonStorage::sharedStorage();
    // Tag 1 means on and 2 means off; _cbMusic and _cbSound read the state back from it. The tags
    // must be set before _displayByTag, which gets only the sprite and its kind.
    musicToggle_->setTag(storage->getMusic() ? 1 : 2);
    soundToggle_->setTag(storage->getSound() ? 1 : 2);
    MainMenu::_displayByTag(musicToggle_, MainMenu::kKindMusic);
    MainMenu::_displayByTag(soundToggle_, MainMenu::kKindSound);

    menus_[2] = makeServiceMenu();
    menus_[2]->alignItemsHorizontallyWithPadding(25);
    menus_[2]->setPosition(bw::Vec2(size.width * 0.5f, size.height * 0.375f));
    addChild(menus_[2], 3, kTagMenu);

    // The service row is hidden, not removed, so serviceMenu_ stays valid and the fitting ignores
    // it. The other two rows move in around the middle: on a height of 1000, from 625 and 500 to
    // 575 and 425.
    if (!Common::isAvailableGameCenter()) {
        menus_[2]->setVisible(false);
        menus_[0]->setPositionY(size.height * 0.575f);
        menus_[1]->setPositionY(size.height * 0.425f);
    }
}

// Removal leads to onExit, which resumes the owner and the game. It comes last because the popup
// may not exist afterwards.
void PopupPause::_cbBack(bw::Ref*) {
    screens::playClick();
    removeFromParentAndCleanup(true);
}

void PopupPause::_cbRestart(bw::Ref*) {
    screens::playClick();
    CommonGame::saveGoldScore();
    // Number 1 selects the text images for restart, as 2 does for home. The action captures this
    // popup, which is the confirmation's parent.
    askNested(this, 1, [this](bw::Ref* s) { _restartYes(s); });
}

// Runs only after a yes. The save status is cleared before the new scene is requested, and outside
// sword mode no scene is started.
void PopupPause::_restartYes(bw::Ref*) {
    CommonStorage::sharedStorage()->setSaveStatus(false);
    if (CommonGame::isModeSword())
        SceneHandler::sharedSceneHandler()->runSceneWithID(SceneHandler::kScenePlaying);
}

void PopupPause::_cbHome(bw::Ref*) {
    screens::playClick();
    askNested(this, 2, [this](bw::Ref* s) { _homeYes(s); });
}

// The game is saved before the change of scene is requested, while the paused game is still there.
void PopupPause::_homeYes(bw::Ref*) {
    CommonGame::saveGame();
    SceneHandler::sharedSceneHandler()->runSceneWithID(SceneHandler::kSceneMainMenu);
}


void PopupPause::_cbMusic() {
    MainMenu::_toggleBtn(musicToggle_, MainMenu::kKindMusic);
    // Read after the toggle, so it is the new state that is stored and that starts or stops the
    // music.
    const bool on = musicToggle_->getTag() == 1;
    CommonStorage::sharedStorage()->setMusic(on);
    if (on)
        CommonSound::sharedSound()->playBg("background.mp3");
    else
        CommonSound::sharedSound()->stopBg();
}

// Only the setting is stored; unlike the music, nothing is started or stopped here.
void PopupPause::_cbSound() {
    MainMenu::_toggleBtn(soundToggle_, MainMenu::kKindSound);
    CommonStorage::sharedStorage()->setSound(soundToggle_->getTag() == 1);
}

// --- PopupGameOver ---

PopupGameOver* PopupGameOver::create(bw::Node* owner) {
    // Follows makePopup, but with build in place of initPopup. A popup that fails is deleted
    // directly, as it has not been autoreleased yet.
    auto* popup = new PopupGameOver();
    if (!popup->build(owner)) {
        delete popup;
        return nullptr;
    }
    popup->autorelease();
    return popup;
}

// _showScore must come before _submitScore, because it reads the gold balance that saveGoldScore
// is about to update. Building has lasting effects: the score is saved and submitted even if
// initWithColor then fails, so make one popup per finished run. _initData is not called on this
// path.
bool PopupGameOver::build(bw::Node* owner) {
    if (!bw::Layer::init()) return false;
    _initBg();
    _initView();
    _showScore();
    _submitScore();
    const bw::Size size = Common::getScreenSize();
    if (!initWithColor(_bgColor(), size.width, size.height)) return false;
    owner_ = owner;
    return true;
}

void PopupGameOver::_initBg() {
    addBoard(this, "compressed/mix/popup_board_inner_game_over.png", 0.55f);
}

void PopupGameOver::_initView() {
    const bw::Size size = Common::getScreenSize();
    addTitle(this, "setting/popup_title_game_over.png");

    auto* restart = restartButton_ =
        screens::makeButton("buttons/btn_restart.png", "buttons/btn_restart_clicked.png",
                            [this](bw::Ref* s) { _cbRestart(s); });
    auto* home = homeButton_ = screens::makeButton(
        "buttons/btn_home.png", "buttons/btn_home_clicked.png", [this](bw::Ref* s) { _cbHome(s); });
    menus_[0] = bw::Menu::create({restart, home});
    menus_[0]->alignItemsHorizontallyWithPadding(25);
    menus_[0]->setPosition(bw::Vec2(size.width * 0.5f, size.height * 0.325f));
    addChild(menus_[0], 3, kTagMenu);

    menus_[1] = makeServiceMenu();
    if (!Common::isAvailableGameCenter()) {
        // The row is emptied but kept, so menus_[1] and serviceMenu_ stay valid and the calls
        // below work on a menu without items. The restart row then drops by 50 points, from 325 to
        // 275 on a height of 1000.
        while (!menus_[1]->getChildren().empty())
            menus_[1]->removeChild(menus_[1]->getChildren().back(), true);
        menus_[0]->setPositionY(size.height * 0.325f - 50);
    }
    menus_[1]->alignItemsHorizontallyWithPadding(25);
    menus_[1]->setPosition(bw::Vec2(size.width * 0.5f, size.height * 0.225f));
    addChild(menus_[1], 3, kTagMenu);
}

void PopupGameOver::_showScore() {
    const bw::Size size = Common::getScreenSize();
    shownGold_ = CommonStorage::sharedStorage()->getGold();
    const int score = CommonGame::lCurScore;
    lblGold_ =
        Common::createBMFont(Common::getScoreWithFormat(shownGold_).c_str(), "font_default.fnt");
    lblScore_ = Common::createBMFont(Common::getScoreWithFormat(score).c_str(), "font_default.fnt");
    if (lblGold_) {
        lblGold_->setPosition(bw::Vec2(size.width * 0.5f, size.height * 0.615f));
        lblGold_->setScale(0.75f);
        addChild(lblGold_, 3);
    }
    // The "+N" needs a positive score and the gold label it stands beside. It starts empty and
    // gets its text from showGoldAdded; without it, lblGoldAdded_ stays null.
    if (score > 0 && lblGold_ &&
        (lblGoldAdded_ = Common::createBMFont("", "font_yellow.fnt"))) {
        lblGoldAdded_->setScale(0.6f);
        // Anchored at its left edge, so the text grows away from the gold figure whatever its
        // length.
        lblGoldAdded_->setAnchorPoint(bw::Vec2(0, 0.5f));
        addChild(lblGoldAdded_, 3);
    }
    if (lblScore_) {
        lblScore_->setPosition(bw::Vec2(size.width * 0.5f, size.height * 0.48f));
        lblScore_->setScale(0.75f);
        addChild(lblScore_, 3);
    }
    // Saturate: a huge score never wraps the target below the balance.
    const long long target = static_cast<long long>(shownGold_) + score;
    // A balance of 2147483000 plus a score of 1000 stops at 2147483647, and the "+N" then starts
    // from 647.
    targetGold_ = target > INT32_MAX ? INT32_MAX : static_cast<int>(target);
    // About thirty updates for a large score, fewer for a small one: 3000 gives steps of 100,
    // while 60 would give 2 and is raised to 5, so it takes 12 updates.
    goldStep_ = std::max(score / 30, 5);
    // Shows the full amount during the half second before the count begins.
    showGoldAdded();
    // The schedule stays in place after the count is done; _updateGold then returns at once.
    runAction(bw::Sequence::create({bw::DelayTime::create(0.5f), bw::CallFunc::create([this] {
                                        schedule([this](float dt) { _updateGold(dt); },
                                                 "game_over_gold");
                                    })}));
    // The score swells and shrinks back to its resting 0.75 in half a second, so it settles just
    // as the gold starts counting. The sound falls at the largest size and is left out for a score
    // of zero.
    if (lblScore_)
        lblScore_->runAction(bw::Sequence::create(
            {bw::ScaleTo::create(0.25f, 1.0f), bw::CallFunc::create([score] {
                 if (score != 0) CommonSound::sharedSound()->playEffect("game_over_inc_coin.mp3");
             }),
             bw::ScaleTo::create(0.25f, 0.75f)}));
}

// setBestLevel runs before the best level is read back, so the value submitted takes this run into
// account. What is sent is that stored best, not the run's score.
void PopupGameOver::_submitScore() {
    CommonStorage::sharedStorage()->setSaveStatus(false);
    CommonGame::setBestLevel();
    CommonGame::saveGoldScore();
    CommonPlatform::sharedPlatform()->submitScore(CommonStorage::sharedStorage()->getBestLevel(),
                                                  CommonGame::getLeaderBoardType().c_str());
}

void PopupGameOver::_updateGold(float) {
    // Stopping here also keeps showGoldAdded from starting its fade again on every update.
    if (shownGold_ >= targetGold_) return;
    // The last step is cut to land on the target: from 1000 with a score of 12 the figures are
    // 1005, 1010 and 1012.
    shownGold_ = std::min(shownGold_ + goldStep_, targetGold_);
    if (lblGold_) lblGold_->setString(Common::getScoreWithFormat(shownGold_));
    showGoldAdded();
}

// The total counts up while "+N" beside it counts down, so the figure reads as the balance the
// run's score is being added to; once all of it is in, the "+N" fades away.
void PopupGameOver::showGoldAdded() {
    if (!lblGoldAdded_ || !lblGold_) return;
    const int left = targetGold_ - shownGold_;
    // Reached on the update that completes the count, or at once when the balance was already at
    // the largest int.
    if (left <= 0) {
        lblGoldAdded_->runAction(
            bw::Sequence::create({bw::FadeOut::create(0.3f), bw::Hide::create()}));
        return;
    }
    std::string text = "+";  // (a "+" + string here trips GCC 12's -Wrestrict)
    text += Common::getScoreWithFormat(left);
    lblGoldAdded_->setString(text);
    // Measured after the gold text has changed, since its width varies with the digits. Both
    // labels are children of the popup, so the box can be used directly: a right edge at 450 puts
    // the "+N" at 462.
    const bw::Rect gold = lblGold_->getBoundingBox();
    lblGoldAdded_->setPosition(bw::Vec2(gold.getMaxX() + 12, lblGold_->getPositionY()));
}

// No question is asked, as the run is over and its result was saved while the popup was built.
void PopupGameOver::_cbRestart(bw::Ref*) {
    screens::playClick();
    CommonStorage::sharedStorage()->setSaveStatus(false);
    if (CommonGame::isModeSword())
        SceneHandler::sharedSceneHandler()->runSceneWithID(SceneHandler::kScenePlaying);
}

// Unlike PopupPause::_homeYes this does not call saveGame: the run has ended, and _submitScore has
// already cleared the save status.
void PopupGameOver::_cbHome(bw::Ref*) {
    screens::playClick();
    SceneHandler::sharedSceneHandler()->runSceneWithID(SceneHandler::kSceneMainMenu);
}

