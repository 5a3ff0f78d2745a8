// PopupParent: see the header.
#include "screens/PopupParent.h"

#include "engine/Director.h"
#include "engine/EventDispatcher.h"
#include "engine/Log.h"
#include "game/Common.h"
#include "game/CommonGame.h"
#include "gameplay/GameManager.h"

PopupParent::~PopupParent() {
    if (touchListener_) {
        bw::Director::getInstance()->getEventDispatcher().removeEventListener(touchListener_);
        touchListener_->release();
    }
}

bool PopupParent::initPopup(bw::Node* owner) {
    if (!bw::Layer::init()) return false;
    _initData();
    _initBg();
    _initView();
    const bw::Size size = Common::getScreenSize();
    if (!initWithColor(_bgColor(), size.width, size.height)) return false;
    owner_ = owner;
    return true;
}

void PopupParent::onEnter() {
    bw::Node::onEnter();
    bw::logMessage(">>>Enter Popup %s...", _getName().c_str());
    touchListener_ = bw::EventListenerTouchOneByOne::create();
    touchListener_->setSwallowTouches(true);
    touchListener_->onTouchBegan = [this](bw::Touch* t, bw::Event* e) {
        return onTouchBegan(t, e);
    };
    touchListener_->onTouchMoved = [this](bw::Touch* t, bw::Event* e) { onTouchMoved(t, e); };
    touchListener_->onTouchEnded = [this](bw::Touch* t, bw::Event* e) { onTouchEnded(t, e); };
    touchListener_->retain();
    bw::Director::getInstance()->getEventDispatcher().addEventListenerWithSceneGraphPriority(
        touchListener_, this);
    Common::layerPause(owner_);
    if (isTriggerPauseAndResume() && CommonGame::gManager) CommonGame::gManager->pauseGame();
}

void PopupParent::onExit() {
    if (touchListener_) {
        bw::Director::getInstance()->getEventDispatcher().removeEventListener(touchListener_);
        touchListener_->release();
        touchListener_ = nullptr;
    }
    bw::Node::onExit();
    bw::logMessage(">>>Exit Popup %s...", _getName().c_str());
    Common::layerResume(owner_);
    if (isTriggerPauseAndResume() && CommonGame::gManager) CommonGame::gManager->resumeGame();
}

bool PopupParent::onTouchBegan(bw::Touch*, bw::Event*) {
    touchProcess();
    return false;
}
