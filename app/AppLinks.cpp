// installAppLinks: see the header.
#include "app/AppLinks.h"

#include "game/Common.h"
#include "game/CommonGame.h"
#include "gameplay/GameLinks.h"
#include "gameplay/GameManager.h"
#include "gameplay/GameMultiplayer.h"
#include "gameplay/PlayingSword.h"
#include "platform/CommonJavaWrapper.h"
#include "platform/KeptGameService.h"
#include "screens/PopupBoard.h"
#include "screens/PopupConfirm.h"
#include "screens/PopupLevelUp.h"
#include "screens/PopupPause.h"
#include "screens/SceneHandler.h"

// Registers the callbacks through which the gameplay, platform and common layers reach the scene
// registry and the popups. The lambdas handed over capture none of this function's locals and ask
// for the shared SceneHandler at each call, so they stay valid after it returns. The links for
// CommonJavaWrapper are gathered in one struct and handed over together once each field used here
// is set.
void installAppLinks() {
    installGameLinks();
    SceneHandler* scenes = SceneHandler::sharedSceneHandler();
    scenes->setPlayingSceneFactory([] { return PlayingSword::scene(); });
    Common::setCurrentSceneIdSource(
        [] { return SceneHandler::sharedSceneHandler()->getCurSceneID(); });
    // The popup is built for the layer but added to the layer's parent, so it becomes the layer's
    // sibling. If create() returns null or the layer has no parent, nothing is added.
    GameManager::setLevelUpPopup([](bw::Node* layer) {
        PopupLevelUp* popup = PopupLevelUp::create(layer, {}, CommonGame::mWeaponType);
        if (popup && layer->getParent())
            layer->getParent()->addChild(popup, PopupParent::kZOrderOnScene,
                                         PopupParent::kTagPopup);
    });

    KeptGameService::setShowBoard(
        [](KeptGameService::Board board, const std::string& id) { PopupBoard::show(board, id); });

    CommonJavaWrapper::Links back;
    back.getCurSceneID = [] { return SceneHandler::sharedSceneHandler()->getCurSceneID(); };
    back.createPausePopup = [](bw::Node* owner) -> bw::Node* { return PopupPause::create(owner); };
    back.createConfirmPopup = [](bw::Node* owner, std::function<void()> yes,
                                 std::function<void()> no) -> bw::Node* {
        // An empty yes or no leaves its Action default-constructed. Wrapping it regardless would
        // give a callback that looks set but throws std::bad_function_call when the button is
        // pressed.
        PopupConfirm::Action yesAction, noAction;
        if (yes) yesAction = [yes](bw::Ref*) { yes(); };
        if (no) noAction = [no](bw::Ref*) { no(); };
        return PopupConfirm::create(owner, std::move(yesAction), std::move(noAction));
    };
    // The links pass popups as plain nodes, so the cast finds the right type again; null or
    // another kind of popup is ignored.
    back.setSpriteText = [](bw::Node* popup, int number, bw::Vec2 position) {
        if (auto* confirm = dynamic_cast<PopupConfirm*>(popup))
            confirm->setSpriteText(number, position);
    };
    back.setText = [](bw::Node* popup, const char* name, float scale, bw::Vec2 position) {
        if (auto* confirm = dynamic_cast<PopupConfirm*>(popup))
            confirm->setText(name, scale, position);
    };
    back.runSceneWithID = [](int id) { SceneHandler::sharedSceneHandler()->runSceneWithID(id); };
    CommonJavaWrapper::setLinks(std::move(back));
    GameMultiplayer::setLinks({[] { return Common::isPlayingMultiplayerScene(); }});
}
