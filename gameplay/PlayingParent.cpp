// PlayingParent: see the header.
#include "gameplay/PlayingParent.h"

#include <algorithm>
#include <cstdlib>

#include "engine/ActionInstant.h"
#include "engine/ActionInterval.h"
#include "engine/Director.h"
#include "engine/EventDispatcher.h"
#include "engine/Log.h"
#include "engine/Menu.h"
#include "engine/Sprite.h"
#include "fx/CommonSound.h"
#include "game/Common.h"
#include "game/CommonGame.h"
#include "game/CommonStorage.h"
#include "game/ScreenMargins.h"
#include "screens/PopupChooseWeapon.h"
#include "screens/PopupGameOver.h"
#include "screens/PopupPause.h"

namespace {

// Popups go on the scene above the playing layer.
void openPopup(bw::Node* layer, bw::Node* popup) {
    if (popup && layer->getParent())
        layer->getParent()->addChild(popup, PopupParent::kZOrderOnScene, PopupParent::kTagPopup);
}

}  // namespace

PlayingParent::~PlayingParent() {
    if (touchListener) {
        bw::Director::getInstance()->getEventDispatcher().removeEventListener(touchListener);
        touchListener->release();
    }
    if (CommonGame::gManager == gameManager.get()) CommonGame::gManager = nullptr;
}

bool PlayingParent::init() {
    if (!initWithColor(bw::Color4B(0, 0, 0, 125))) return false;
    CommonSound::sharedSound()->playBg("background.mp3");
    initData();
    addListeners();
    return true;
}

void PlayingParent::initData() {
    scoreDisplayed = 0;
    _initTopBar();
    _initBg();
    if (CommonStorage::sharedStorage()->getSaveStatus()) {
        setPosition(bw::Vec2(1000, 0));
        Common::layerResume(this);
        scheduleOnce([this](float) { initSaveData(); }, 0.1f, "init_save_data");
    } else {
        scheduleOnce([this](float) { _showPopupChooseWeapon(); }, 0.1f, "show_choose_weapon");
    }
}

void PlayingParent::_initTopBar() {
    if ((coin_ = bw::Sprite::createWithSpriteFrameName("playing/others/playing_coin.png"))) {
        coin_->setScale(0.675f);
        coin_->setAnchorPoint(bw::Vec2(1, 1));
        addChild(coin_, kTopBarZOrder);
    }
    if ((lblScore = Common::createBMFont("0", "font_white.fnt"))) {
        lblScore->setAnchorPoint(bw::Vec2(0, 0.5f));
        lblScore->setScale(scoreScale_);
        addChild(lblScore, kTopBarZOrder);
    }
    auto* setting = bw::MenuItemSprite::create(
        bw::Sprite::createWithSpriteFrameName("buttons/btn_setting.png"),
        bw::Sprite::createWithSpriteFrameName("buttons/btn_setting_clicked.png"),
        [this](bw::Ref* sender) { _cbSetting(sender); });
    bw::Menu* menu = bw::Menu::create({setting});
    settingMenu_ = menu;
    addChild(menu, 9, PopupParent::kTagMenu);
    _placeTopBar();
}

void PlayingParent::_placeTopBar() {
    const bw::Size size = Common::getScreenSize();
    const ScreenMargins margins = screenMargins();
    placedFor_ = bw::Director::getInstance()->getVisibleRect();
    // The field's layout hangs the coin past the top-left corner. With room around the field
    // the bar rises to the screen's top and, the more room there is, the further the coin
    // and the score come in, until they are whole: inset 0 at 3:4, 1 from kInsetRoom on.
    constexpr float kInsetRoom = 60.0f;
    const float up = margins.top;
    const float inset = std::clamp(std::max(margins.top, margins.left) / kInsetRoom, 0.0f, 1.0f);
    float across = 0;
    if (coin_) {
        const float width = coin_->getContentSize().width * coin_->getScaleX();
        across = inset * std::max(0.0f, width - 35.0f + kCornerGap);
        coin_->setPosition(bw::Vec2(35 + across, size.height + up - inset * kCornerGap));
    }
    scoreAt_ = bw::Vec2(40 + across, size.height * 0.985f + up - inset * 28.0f);
    if (settingMenu_)
        settingMenu_->setPosition(bw::Vec2(size.width * 0.925f, size.height * 0.95f + up));
    if (gameManager) gameManager->placeTopBar(up);
    _fitScore(scoreScale_);
}

void PlayingParent::_fitScore(float scale) {
    scoreScale_ = scale;
    if (!lblScore) return;
    bw::Rect coin(0, scoreAt_.y - 20.0f, scoreAt_.x, 40.0f);
    if (coin_) coin = coin_->getBoundingBox();
    constexpr float kGapToBar = 8.0f;
    const float barLeft = gameManager && gameManager->levelTargetProgress
                              ? gameManager->levelTargetProgress->getBoundingBox().getMinX()
                              : Common::getScreenSize().width * 0.5f - 180.0f;
    const float width = lblScore->getContentSize().width;
    lblScore->setPosition(scoreAt_);
    lblScore->setScale(scale);
    const float room = barLeft - kGapToBar - lblScore->getPositionX();
    if (width <= 0 || width * scale <= room) return;
    // A long score shrinks rather than run under the level bar, down to the smallest text the
    // screen draws (below it the label would grow back); one too long even then goes on the
    // line under the coin, from the field's edge.
    float least = 0;
    const float em = lblScore->getScreenTextSize(lblScore->getNodeToWorldTransform());
    if (bw::Label::getMinimumTextSize() > 0 && em > 0)
        least = bw::Label::getMinimumTextSize() * scale / em;
    if (room / width >= least) {
        lblScore->setScale(std::max(0.0f, room) / width);
        return;
    }
    const float below = barLeft - kGapToBar - kCornerGap;
    const float fitted = std::min(scale, std::max(least, below / width));
    lblScore->setScale(fitted);
    const float height =
        lblScore->getContentSize().height * fitted * std::max(1.0f, least / fitted);
    lblScore->setPosition(bw::Vec2(kCornerGap, coin.getMinY() - 4.0f - height * 0.5f));
}

bw::Node* PlayingParent::getSettingButton() const {
    return settingMenu_ && !settingMenu_->getChildren().empty() ? settingMenu_->getChildren()[0]
                                                                : nullptr;
}

void PlayingParent::visit(bw::Renderer& renderer, const bw::AffineTransform& parentTransform) {
    if (bw::Director::getInstance()->getVisibleRect() != placedFor_) _placeTopBar();
    if (!gameManager || !isVisible()) {
        bw::LayerColor::visit(renderer, parentTransform);
        return;
    }
    // The life numbers of the elements are drawn over everything else of the field (weapons,
    // other elements, effects), where they stay readable: held back while the layer draws,
    // then drawn in their places. A box still wholly above the field (under the band of a
    // taller screen) keeps its number out of sight with it.
    std::vector<bw::Label*>& numbers = heldNumbers_;
    std::vector<bw::Label*>& covered = coveredNumbers_;
    numbers.clear();
    covered.clear();
    const float fieldTop = Common::getScreenSize().height;
    // The boxes share a holder or a few: its transform is worked out once for a run of them.
    const bw::Node* lastHolder = nullptr;
    bw::AffineTransform holderToWorld;
    for (const auto& element : gameManager->getArrElements()) {
        bw::Label* life = element->getLblElementLife();
        bw::Node* box = element->getSpriteElement();
        if (!life || !life->isVisible() || !box || !box->isVisible()) continue;
        life->setVisible(false);
        const bw::Node* holder = box->getParent();
        if (holder && holder != lastHolder) {
            holderToWorld = holder->getNodeToWorldTransform();
            lastHolder = holder;
        }
        const bw::Rect at =
            holder ? holderToWorld.apply(box->getBoundingBox()) : box->getBoundingBox();
        (at.getMinY() >= fieldTop ? covered : numbers).push_back(life);
    }
    bw::LayerColor::visit(renderer, parentTransform);
    for (bw::Label* life : covered) life->setVisible(true);
    // The renderer's world is the screen: design points moved by the margins.
    const bw::Vec2 origin = bw::Director::getInstance()->getVisibleOrigin();
    const bw::AffineTransform toScreen = bw::AffineTransform::translation(-origin.x, -origin.y);
    const bw::Node* lastParent = nullptr;
    bw::AffineTransform parentToScreen;
    for (bw::Label* life : numbers) {
        life->setVisible(true);
        if (life->getParent() != lastParent) {
            lastParent = life->getParent();
            parentToScreen = toScreen * lastParent->getNodeToWorldTransform();
        }
        life->visit(renderer, parentToScreen);
    }
    numbers.clear();
    covered.clear();
}

void PlayingParent::_initBg() {
    const bw::Size size = Common::getScreenSize();
    if (auto* bg = bw::Sprite::createWithSpriteFrameName("playing/others/game_bg.png")) {
        bg->setPosition(bw::Vec2(size.width * 0.5f, size.height * 0.5f));
        addChild(bg, 0);
        // Beside and below the field the background goes on behind everything; above it (a
        // taller screen) it goes on as a darker band over the elements, which come out from
        // under it as they come in from the top edge of a 3:4 screen, and the top bar sits on it.
        MarginFill::attach(bg, 0.0f, 1.0f);
        if (MarginFill* band = MarginFill::coverAbove(bg, this, kTopBandZOrder))
            band->setColor(bw::Color3B(150, 150, 175));
    }
}

void PlayingParent::onEnter() {
    bw::LayerColor::onEnter();
    touchListener = bw::EventListenerTouchAllAtOnce::create();
    touchListener->onTouchesBegan = [this](const std::vector<bw::Touch*>& t, bw::Event* e) {
        onTouchesBegan(t, e);
    };
    touchListener->onTouchesMoved = [this](const std::vector<bw::Touch*>& t, bw::Event* e) {
        onTouchesMoved(t, e);
    };
    touchListener->onTouchesEnded = [this](const std::vector<bw::Touch*>& t, bw::Event* e) {
        onTouchesEnded(t, e);
    };
    // A cancelled finger ends its stroke like a lifted one, so nothing stays on screen.
    touchListener->onTouchesCancelled = [this](const std::vector<bw::Touch*>& t, bw::Event* e) {
        onTouchesEnded(t, e);
    };
    touchListener->retain();
    bw::Director::getInstance()->getEventDispatcher().addEventListenerWithSceneGraphPriority(
        touchListener, this);
}

void PlayingParent::onExit() {
    if (touchListener) {
        bw::Director::getInstance()->getEventDispatcher().removeEventListener(touchListener);
        touchListener->release();
        touchListener = nullptr;
    }
    bw::LayerColor::onExit();
}

void PlayingParent::onTouchesBegan(const std::vector<bw::Touch*>& touches, bw::Event* event) {
    customTouchesBegan(std::vector<bw::Touch*>(touches), event);
}
void PlayingParent::onTouchesMoved(const std::vector<bw::Touch*>& touches, bw::Event* event) {
    customTouchesMoved(std::vector<bw::Touch*>(touches), event);
}
void PlayingParent::onTouchesEnded(const std::vector<bw::Touch*>& touches, bw::Event* event) {
    customTouchesEnded(std::vector<bw::Touch*>(touches), event);
}

void PlayingParent::addListeners() {
    schedule([this](float dt) { _update(dt); }, "playing_update");
}

void PlayingParent::removeListeners() {
    unschedule("playing_update");
}

void PlayingParent::_createManager() {
    gameManager = GameManager::create(this);
    CommonGame::gManager = gameManager.get();
}

void PlayingParent::initGameData() {
    _createManager();
    CommonGame::mCurDestroyLevel = CommonGame::getDestroyPerLevel(CommonGame::mLevel);
    CommonGame::isStartGame = true;
}

void PlayingParent::initSaveData() {
    _createManager();
    setPosition(bw::Vec2(0, 0));
    if (!gameManager->load()) {
        // The stored game could not be read back: a new game from the weapon choice instead.
        gameManager.reset();
        CommonGame::gManager = nullptr;
        CommonGame::newGameSword();
        _showPopupChooseWeapon();
        return;
    }
    gameManager->configWeapon(CommonGame::mWeaponType);
    CommonGame::isStartGame = true;
    bw::logMessage(">>> resumed level %d, score %d", static_cast<int>(CommonGame::mLevel),
                   static_cast<int>(CommonGame::lCurScore));
    // Loading cleared the save flag; a kill before the next save must not lose the game.
    _autosave();
}

void PlayingParent::_showPopupChooseWeapon() {
    openPopup(this, PopupChooseWeapon::create(this, [this](bw::Ref*) { initGameData(); }));
}

void PlayingParent::_update(float dt) {
    if (Common::isOnPopupOpen(getParent()) || !gameManager) return;
    if (CommonGame::isStartGame && !CommonGame::isOver) {
        playedSinceSave_ += dt;
        if (playedSinceSave_ >= kAutosaveSeconds) _autosave();
    }
    _updateScoreInc();
    _checkGameOver();
    _gameOver();
}

void PlayingParent::_autosave() {
    playedSinceSave_ = 0;
    if (gameManager) gameManager->autosave();
}

float PlayingParent::scoreScale(int score) {
    if (score > 99999999) return 0.65f;
    if (score > 999999) return 0.7f;
    return 0.75f;
}

void PlayingParent::_updateScoreInc() {
    const int score = CommonGame::lCurScore;
    if (scoreDisplayed == score) return;
    const int step = std::max(std::abs(scoreDisplayed - score) / 30, 5);
    scoreDisplayed = std::min(scoreDisplayed + step, score);
    if (!lblScore) return;
    lblScore->setString(Common::getScoreWithFormat(scoreDisplayed));
    _fitScore(scoreScale(score));
}

void PlayingParent::_updateScore() {
    if (!lblScore) return;
    lblScore->setString(Common::getScoreWithFormat(CommonGame::lCurScore));
    _fitScore(scoreScale(CommonGame::lCurScore));
    const float s = lblScore->getScaleX();
    lblScore->runAction(bw::Sequence::create(
        {bw::ScaleTo::create(0.15f, s * 1.25f), bw::ScaleTo::create(0.15f, s)}));
}

void PlayingParent::_checkGameOver() {
    if (CommonGame::isOver || CommonGame::mLifePoint > 0) return;
    CommonGame::mLifePoint = 0;
    if (CommonGame::gManager) CommonGame::gManager->updateOtherInfo(0);
    CommonGame::isOver = true;
    // The last save the layer made is of a game that has now ended: it is not to come back.
    CommonStorage::sharedStorage()->setSaveStatus(false);
    CommonSound::sharedSound()->playEffect("game_over.mp3");
}

void PlayingParent::_gameOver() {
    if (!CommonGame::isOver || gameOverShown_) return;
    gameOverShown_ = true;
    removeListeners();
    Common::restoreNodeGrid();
    scoreDisplayed = CommonGame::lCurScore;
    _updateScore();
    scheduleOnce([this](float) { _openGameOver(); }, 2.5f, "show_game_over");
}

void PlayingParent::_openGameOver() {
    if (gameOverOpened_) return;
    gameOverOpened_ = true;
    openPopup(this, PopupGameOver::create(this));
}

void PlayingParent::openGameOverNow() {
    if (!gameOverShown_ || gameOverOpened_) return;
    unschedule("show_game_over");
    _openGameOver();
}

void PlayingParent::_cbSetting(bw::Ref*) {
    if (CommonGame::isOver) return;
    CommonSound::sharedSound()->playEffect("click.mp3");
    openPopup(this, PopupPause::create(this));
}
