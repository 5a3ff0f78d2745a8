// PopupParent: the base of every modal screen. A popup is a full-window translucent colour
// layer put on a scene (tag 10, z-order 1) or on another popup (tag 10, z-order 9). While it is
// on stage its owner node is paused and the owner's menus (tag 9) are disabled; popups that
// say so also pause the game in progress. It answers the back key through isCloseOnBack and
// onEventNoClick.
//
// On a screen that shows the field so small that a popup's words or buttons would come out
// under the readable and touchable sizes (Label's and Menu's minimums), a popup that allows it
// is shown larger about the field's centre, as far as the screen has room around its board and
// buttons; at the field's own aspect (no room around it) every popup keeps its layout as it is.
//
// The owner is neither owned nor retained: it is the scene's main layer or the popup beneath,
// both of which outlive the popup on stage.
#pragma once

#include <limits>
#include <string>

#include "engine/EventListener.h"
#include "engine/Scene.h"
#include "platform/CommonJavaWrapper.h"

class PopupParent : public bw::LayerColor, public PopupBackKey {
  public:
    static constexpr int kTagPopup = 10;
    static constexpr int kTagMenu = 9;
    static constexpr int kZOrderOnScene = 1;
    static constexpr int kZOrderOnPopup = 9;

    bool isCloseOnBack() override { return false; }
    virtual bool isShowPopupExitOnBack() { return false; }
    virtual bool isTriggerPauseAndResume() { return false; }
    // The back key's "no": by default the popup takes itself away.
    void onEventNoClick() override { removeFromParentAndCleanup(true); }
    virtual void touchProcess() {}

    void onEnter() override;
    void onExit() override;
    bool init() override { return true; }

    virtual bool onTouchBegan(bw::Touch* touch, bw::Event* event);
    virtual void onTouchMoved(bw::Touch*, bw::Event*) {}
    virtual void onTouchEnded(bw::Touch*, bw::Event*) {}

    bw::Node* getOwner() const { return owner_; }

    void visit(bw::Renderer& renderer, const bw::AffineTransform& parentTransform) override;
    // How many times its laid-out size the popup is shown (1: as laid out).
    float getMagnification() const { return magnification_; }

    // The em, in design points, of the smallest words the popups' pictures print (titles, texts,
    // boards and buttons).
    static constexpr float kSmallestPicturedWord = 28.0f;
    // A child of this name keeps to a corner of the screen itself: it is left out of the room
    // the popup needs.
    static constexpr const char* kNameScreenCorner = "screen_corner";

  protected:
    PopupParent() = default;
    ~PopupParent() override;

    // The construction every popup follows: data, background, view, then the colour over the
    // whole window. Returns false when the popup cannot be built.
    bool initPopup(bw::Node* owner);

    virtual void _initData() {}
    virtual void _initBg() = 0;
    virtual void _initView() = 0;
    virtual bw::Color4B _bgColor() = 0;
    virtual std::string _getName() = 0;
    // Whether the popup may be shown larger on a small screen (see above); false by default.
    virtual bool _canMagnify() const { return false; }
    // Before the magnification is chosen (again, when the screen changes shape): a popup may lay
    // itself out anew for the screen's shape here.
    virtual void _arrange() {}
    // The most the popup may be magnified (a layout made for one magnification); none by default.
    virtual float _largestMagnification() const { return std::numeric_limits<float>::max(); }
    // The em, in design points, of the smallest words the popup's pictures print.
    virtual float _smallestPicturedWord() const { return kSmallestPicturedWord; }
    // After the magnification is chosen (again, when the screen changes shape).
    virtual void _onFitted() {}

    // Makes the popup of type T (a PopupParent with a default constructor) for the owner.
    template <class T>
    static T* makePopup(bw::Node* owner) {
        T* popup = new T();
        if (!popup->initPopup(owner)) {
            delete popup;
            return nullptr;
        }
        popup->autorelease();
        return popup;
    }

    void _fitToScreen();
    void _place();
    float parentMagnification() const;

    bw::Node* owner_ = nullptr;                                // not retained
    bw::EventListenerTouchOneByOne* touchListener_ = nullptr;  // retained while on stage
    bw::Rect fittedFor_;  // the visible rectangle the magnification was chosen for
    float magnification_ = 1.0f;
};
