// CommonJavaWrapper: turns the host application's events into game actions. The host raises an
// event through the exported callback at the bottom of this file; code 0, the back key, is the
// only one acted on: it closes a nested popup, lets the top popup answer, or (with no popup
// open) asks the question that fits the scene 0.05 s later on the frame schedule: the pause
// popup while playing, otherwise "leave the game?" or "save and go to the main menu?". The
// multiplayer invitation question is here too, though no host event raises it yet.
//
// It does not know the screens (they build on this layer): what the back key needs of them,
// the scene handler's current id, making the pause and the confirmation popups and switching
// scenes, comes through CommonJavaWrapper::Links, installed at start-up; a popup answers
// through the PopupBackKey interface, which the popup base implements. A link nobody installed
// logs once and does nothing. Everything runs on the main thread, between frames or inside
// them, like any other engine callback.
#pragma once

#include <functional>
#include <string>

#include "engine/HostMethods.h"
#include "engine/Math.h"
#include "engine/Ref.h"

namespace bw {
class Node;
}

// What a popup answers when the back key reaches it.
class PopupBackKey {
  public:
    virtual ~PopupBackKey() = default;
    // True when the back key closes (or declines) this popup.
    virtual bool isCloseOnBack() = 0;
    // The popup's answer to the back key when isCloseOnBack() is true.
    virtual void onEventNoClick() = 0;
};

class CommonJavaWrapper : public bw::Ref {
  public:
    // What the back key and the invitation need from the screens; any member may be empty.
    struct Links {
        // The scene handler's current scene id (10 loading, 1 main menu, 3 playing).
        std::function<int()> getCurSceneID;
        // An autoreleased pause popup owned by `owner` (the scene's main layer).
        std::function<bw::Node*(bw::Node* owner)> createPausePopup;
        // An autoreleased confirmation owned by `owner`; either action may be empty.
        std::function<bw::Node*(bw::Node* owner, std::function<void()> yes,
                                std::function<void()> no)>
            createConfirmPopup;
        // The confirmation's fixed text image `number` at `position` (0 exit, 2 save, ...).
        std::function<void(bw::Node* popup, int number, bw::Vec2 position)> setSpriteText;
        // The confirmation's invitation text for `name`, at `scale` and `position`.
        std::function<void(bw::Node* popup, const char* name, float scale, bw::Vec2 position)>
            setText;
        std::function<void(int sceneId)> runSceneWithID;
    };
    static void setLinks(Links links);

    // Created on first use; lives for the whole process.
    static CommonJavaWrapper* sharedJavaWrapper();

    // A host event: code 0 is the back key; every other code is ignored, as are the strings.
    void callFunctionName(int code, std::string first, std::string second);
    void checkEventBack();
    // Runs _showPopupFromEventBack once, 0.05 s later, on `node` (the scene's layer tag 4).
    void showPopupFromEventBack(bw::Node* node);
    void _showPopupFromEventBack(float dt);
    void _showPopupFromEventBackYesCB();

    // Keeps the inviter's name and asks 0.05 s later, on the running scene's main layer.
    void showPopupInvitation(std::string name);
    void _showPopupInvitation(float dt);
    void _showPopupInvitationYesCB();
    void _showPopupInvitationNoCB();
    void acceptInvite() {}

    // The inviter whose question is showing.
    static std::string strInvitation;

    static constexpr int kEventBack = 0;
    static constexpr int kSceneMainMenu = 1;
    static constexpr int kScenePlaying = 3;
    static constexpr int kScenePractice = 4;
    static constexpr int kSceneLoading = 10;
    static constexpr int kTagTimerLayer = 4;
    static constexpr int kTagPopup = 10;
    static constexpr int kPopupZOrder = 1;
    static constexpr float kQuestionDelay = 0.05f;  // seconds
    static constexpr int kTextExit = 0;
    static constexpr int kTextSave = 2;
    // Scheduler keys of the deferred questions on their layers.
    static constexpr const char* kBackQuestionKey = "_showPopupFromEventBack";
    static constexpr const char* kInvitationKey = "_showPopupInvitation";

  private:
    CommonJavaWrapper() = default;

    static CommonJavaWrapper* m_myJavaWrapper;
};

// The host's entry point: the native callback of the host class com.tarnvale.source.CWrapper.
// Either string may be null (read as ""). The host must call it on the main thread.
extern "C" void Java_com_tarnvale_source_CWrapper_nativeCallback(bw::HostEnv* env,
                                                                 bw::HostClass* caller, int code,
                                                                 bw::HostString* first,
                                                                 bw::HostString* second);
