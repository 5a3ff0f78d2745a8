// PopupConfirm: the yes/no question. Its title and text are fixed images chosen by number
// (1 restart, 2 save and leave, 3 change weapon, 4 unlock, anything else leave the game), or a
// free text for a match invitation. Either answer plays the click, runs its action (if any)
// with the popup as sender and takes the popup away.
#pragma once

#include <functional>
#include <string>

#include "engine/Label.h"
#include "engine/Menu.h"
#include "engine/Sprite.h"
#include "screens/PopupParent.h"

class PopupConfirm : public PopupParent {
  public:
    using Action = std::function<void(bw::Ref* sender)>;

    static PopupConfirm* create();
    static PopupConfirm* create(bw::Node* owner, Action yes);
    static PopupConfirm* create(bw::Node* owner, Action yes, Action no);

    void setSpriteText(int number, bw::Vec2 position);
    void setText(const char* name, float scale, bw::Vec2 position);
    // A question whose words depend on the moment (the price of a purchase): the text label
    // shows `text` in place of the text image, at the image's place; the title image stays.
    void setDetail(const std::string& text, float scale = 0.7f);

    void cbYes(bw::Ref* sender);
    void cbNo(bw::Ref* sender);

    bool isCloseOnBack() override { return true; }
    void onEventNoClick() override { cbNo(nullptr); }

    bw::Sprite* getTextImage() const { return textImage_; }
    bw::Sprite* getTitleImage() const { return titleImage_; }
    bw::Label* getTextLabel() const { return textLabel_; }
    bw::MenuItemSprite* getYesButton() const { return yesButton_; }
    bw::MenuItemSprite* getNoButton() const { return noButton_; }

    // The text and title frame names of a number.
    static const char* textFrameFor(int number);
    static const char* titleFrameFor(int number);

  protected:
    friend class PopupParent;
    PopupConfirm() = default;

    void _initBg() override;
    void _initView() override;
    bw::Color4B _bgColor() override { return bw::Color4B(0, 0, 0, 100); }
    std::string _getName() override { return "Confirm"; }
    bool _canMagnify() const override { return true; }

  private:
    void answer(const Action& action);

    Action yes_;
    Action no_;
    bw::Label* textLabel_ = nullptr;    // child
    bw::Sprite* textImage_ = nullptr;   // child
    bw::Sprite* titleImage_ = nullptr;  // child
    bw::Sprite* board_ = nullptr;       // child
    bw::MenuItemSprite* yesButton_ = nullptr;
    bw::MenuItemSprite* noButton_ = nullptr;
};
