// CommonJavaWrapper: see the header.
#include "platform/CommonJavaWrapper.h"

#include <set>
#include <string>
#include <utility>

#include "engine/Director.h"
#include "engine/Log.h"
#include "engine/Node.h"
#include "engine/Scene.h"
#include "fx/CommonSound.h"
#include "game/Common.h"
#include "game/CommonGame.h"
#include "platform/CommonPlatform.h"

namespace {

CommonJavaWrapper::Links& links() {
    static CommonJavaWrapper::Links installed;
    return installed;
}

// Names of the links already reported missing since they were last installed.
std::set<std::string>& reported() {
    static std::set<std::string> names;
    return names;
}

// The link, or null after logging (once) that nobody installed it.
template <class F>
const F* link(const F& f, const char* name) {
    if (f) return &f;
    if (reported().insert(name).second)
        bw::logMessage(">>> back key: no %s link installed, nothing done", name);
    return nullptr;
}

bw::Scene* runningScene() {
    return bw::Director::getInstance()->getRunningScene();
}

bw::Node* popupOf(const bw::Node* node) {
    return node ? node->getChildByTag(CommonJavaWrapper::kTagPopup) : nullptr;
}

bw::Vec2 atWindow(float fx, float fy) {
    const bw::Size size = Common::getScreenSize();
    return {size.width * fx, size.height * fy};
}

}  // namespace

CommonJavaWrapper* CommonJavaWrapper::m_myJavaWrapper = nullptr;
std::string CommonJavaWrapper::strInvitation;

void CommonJavaWrapper::setLinks(Links newLinks) {
    links() = std::move(newLinks);
    reported().clear();
}

CommonJavaWrapper* CommonJavaWrapper::sharedJavaWrapper() {
    if (!m_myJavaWrapper) m_myJavaWrapper = new CommonJavaWrapper();
    return m_myJavaWrapper;
}

void CommonJavaWrapper::callFunctionName(int code, std::string first, std::string second) {
    (void)first;
    (void)second;
    if (Common::isIos()) return;
    if (code == kEventBack) checkEventBack();
}

// --- back key ---

void CommonJavaWrapper::checkEventBack() {
    const auto* sceneId = link(links().getCurSceneID, "getCurSceneID");
    if (!sceneId || (*sceneId)() == kSceneLoading) return;
    bw::Scene* scene = runningScene();
    bw::Node* timerLayer = scene ? scene->getChildByTag(kTagTimerLayer) : nullptr;
    if (!timerLayer) {
        // Only a scene built without the shared composition lacks it.
        bw::logMessage(">>> back key: the running scene has no layer tagged %d", kTagTimerLayer);
        return;
    }
    bw::Node* top = popupOf(scene);
    if (!top) {
        showPopupFromEventBack(timerLayer);
        return;
    }
    // A popup opened from within the top popup goes first, without being asked.
    if (bw::Node* nested = popupOf(top)) {
        nested->removeFromParentAndCleanup(true);
        return;
    }
    auto* answers = dynamic_cast<PopupBackKey*>(top);
    if (answers && answers->isCloseOnBack()) answers->onEventNoClick();
}

void CommonJavaWrapper::showPopupFromEventBack(bw::Node* node) {
    if (!node) return;
    // One key: a second press before the question shows only restarts its wait.
    node->scheduleOnce([this](float dt) { _showPopupFromEventBack(dt); }, kQuestionDelay,
                       kBackQuestionKey);
}

void CommonJavaWrapper::_showPopupFromEventBack(float dt) {
    (void)dt;
    bw::Scene* scene = runningScene();
    // A popup opened by a touch meanwhile is the answer already; a second one on top of it
    // would hide the first from the back key (only one child is found by the popup tag).
    if (!scene || popupOf(scene)) return;
    const auto* sceneId = link(links().getCurSceneID, "getCurSceneID");
    if (!sceneId) return;
    const int id = (*sceneId)();
    // A game that has ended waits for its game-over popup, which banks the run; a pause over it
    // (the pause button takes no tap then either) would hold that popup back.
    if (id == kScenePlaying && CommonGame::isOver) return;
    CommonSound::sharedSound()->playEffect("click.mp3");
    bw::Node* mainLayer = scene->getChildByTag(kTagMainLayer);
    // Practice keeps nothing to lose: the back key leaves it for the menu at once.
    if (id == kScenePractice) {
        if (const auto* run = link(links().runSceneWithID, "runSceneWithID")) (*run)(kSceneMainMenu);
        return;
    }
    if (id == kScenePlaying) {
        const auto* create = link(links().createPausePopup, "createPausePopup");
        if (bw::Node* popup = create ? (*create)(mainLayer) : nullptr)
            scene->addChild(popup, kPopupZOrder, kTagPopup);
        return;
    }
    const int text = (id == kSceneMainMenu || id == kSceneLoading) ? kTextExit : kTextSave;
    const auto* create = link(links().createConfirmPopup, "createConfirmPopup");
    bw::Node* popup =
        create ? (*create)(mainLayer, [this] { _showPopupFromEventBackYesCB(); }, {}) : nullptr;
    if (!popup) return;
    if (const auto* setSpriteText = link(links().setSpriteText, "setSpriteText"))
        (*setSpriteText)(popup, text, atWindow(0.5f, 0.55f));
    scene->addChild(popup, kPopupZOrder, kTagPopup);
}

void CommonJavaWrapper::_showPopupFromEventBackYesCB() {
    CommonGame::saveGame();
    const auto* sceneId = link(links().getCurSceneID, "getCurSceneID");
    if (!sceneId) return;
    if ((*sceneId)() == kSceneMainMenu) {
        bw::Director::getInstance()->end();
        return;
    }
    if (const auto* run = link(links().runSceneWithID, "runSceneWithID")) (*run)(kSceneMainMenu);
}

// --- invitation ---

void CommonJavaWrapper::showPopupInvitation(std::string name) {
    strInvitation = std::move(name);
    bw::Scene* scene = runningScene();
    bw::Node* mainLayer = scene ? scene->getChildByTag(kTagMainLayer) : nullptr;
    if (!mainLayer) return;
    mainLayer->scheduleOnce([this](float dt) { _showPopupInvitation(dt); }, kQuestionDelay,
                            kInvitationKey);
}

void CommonJavaWrapper::_showPopupInvitation(float dt) {
    (void)dt;
    bw::Scene* scene = runningScene();
    bw::Node* mainLayer = scene ? scene->getChildByTag(kTagMainLayer) : nullptr;
    if (!mainLayer) return;
    // Over an open popup the question opens inside it, and that popup is its owner.
    bw::Node* target = scene;
    bw::Node* owner = mainLayer;
    if (bw::Node* open = popupOf(scene)) target = owner = open;
    const auto* create = link(links().createConfirmPopup, "createConfirmPopup");
    bw::Node* popup = create ? (*create)(
                                   owner, [this] { _showPopupInvitationYesCB(); },
                                   [this] { _showPopupInvitationNoCB(); })
                             : nullptr;
    if (!popup) return;
    if (const auto* setText = link(links().setText, "setText"))
        (*setText)(popup, strInvitation.c_str(), 0.65f, atWindow(0.5f, 0.575f));
    target->addChild(popup, kPopupZOrder, kTagPopup);
}

void CommonJavaWrapper::_showPopupInvitationYesCB() {
    acceptInvite();
}

void CommonJavaWrapper::_showPopupInvitationNoCB() {
    CommonPlatform::sharedPlatform()->declineInviteToRoom();
}

// --- the host's entry point ---

extern "C" void Java_com_tarnvale_source_CWrapper_nativeCallback(bw::HostEnv* env,
                                                                 bw::HostClass* caller, int code,
                                                                 bw::HostString* first,
                                                                 bw::HostString* second) {
    (void)caller;
    std::string a = env && first ? env->getStringUTFChars(first) : std::string();
    std::string b = env && second ? env->getStringUTFChars(second) : std::string();
    CommonJavaWrapper::sharedJavaWrapper()->callFunctionName(code, std::move(a), std::move(b));
}
