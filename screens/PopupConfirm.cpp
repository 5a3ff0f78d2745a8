// PopupConfirm: see the header.
#include "screens/PopupConfirm.h"

#include <cstdio>

#include "engine/Menu.h"
#include "fx/CommonSound.h"
#include "game/Common.h"
#include "screens/ScreenButtons.h"

// Builds a yes/no question and reports the answer through two stored callbacks. The create calls
// build the popup first and attach the callbacks afterwards, which works because the buttons look
// them up only when pressed. The wording starts hidden; setSpriteText, setText or setDetail then
// chooses what shows, and setDetail belongs after setSpriteText because it takes over the text
// image's position. Both buttons end in answer, which runs the callback before it removes the
// popup.
PopupConfirm* PopupConfirm::create() {
    return makePopup<PopupConfirm>(nullptr);
}

// The action is kept only when there is an owner too. no_ stays empty here, so No just clicks and
// closes.
PopupConfirm* PopupConfirm::create(bw::Node* owner, Action yes) {
    PopupConfirm* popup = makePopup<PopupConfirm>(owner);
    if (popup && owner && yes) popup->yes_ = std::move(yes);
    return popup;
}

// Either action may be empty: it is stored as it is, and answer tests it before the call.
PopupConfirm* PopupConfirm::create(bw::Node* owner, Action yes, Action no) {
    PopupConfirm* popup = makePopup<PopupConfirm>(owner);
    if (popup && owner) {
        popup->yes_ = std::move(yes);
        popup->no_ = std::move(no);
    }
    return popup;
}

const char* PopupConfirm::textFrameFor(int number) {
    switch (number) {
        case 1:
            return "setting/popup_text_restart.png";
        case 2:
            return "setting/popup_text_save.png";
        case 3:
            return "setting/popup_text_change_weapon.png";
        case 4:
            return "setting/popup_text_unlock.png";
        default:
            return "setting/popup_text_exit.png";
    }
}

// Number 2 shares the exit title with the default, so 2 and 0, say, differ only in the text
// picture from textFrameFor.
const char* PopupConfirm::titleFrameFor(int number) {
    switch (number) {
        case 1:
            return "setting/popup_title_restart.png";
        case 2:
            return "setting/popup_title_exit.png";
        case 3:
            return "setting/popup_title_change_weapon.png";
        case 4:
            return "setting/popup_title_unlock.png";
        default:
            return "setting/popup_title_exit.png";
    }
}

void PopupConfirm::_initBg() {
    const bw::Size size = Common::getScreenSize();
    if ((board_ =
             bw::Sprite::createWithSpriteFrameName("compressed/mix/popup_board_outer_small.png"))) {
        board_->setPosition(bw::Vec2(size.width * 0.5f, size.height * 0.5f));
        addChild(board_, 0);
    }
    if (bw::Sprite* inner =
            bw::Sprite::createWithSpriteFrameName("compressed/mix/popup_board_inner_others.png")) {
        // The inner board sits 0.05 of the height above the outer one's centre: at a height of
        // 1000, 550 against 500.
        inner->setPosition(bw::Vec2(size.width * 0.5f, size.height * 0.55f));
        addChild(inner, 1);
    }
}

void PopupConfirm::_initView() {
    const bw::Size size = Common::getScreenSize();
    if ((titleImage_ = bw::Sprite::createWithSpriteFrameName("setting/popup_title_exit.png"))) {
        titleImage_->setPosition(bw::Vec2(size.width * 0.5f, size.height * 0.69f));
        addChild(titleImage_, 5);
    }
    if ((textLabel_ = Common::createBMFont("", "font_default.fnt"))) {
        // Label and image share the place for the wording, so both wait hidden until a setter
        // shows one.
        textLabel_->setVisible(false);
        addChild(textLabel_, 1);
    }
    if ((textImage_ = bw::Sprite::createWithSpriteFrameName("setting/popup_text_exit.png"))) {
        textImage_->setVisible(false);
        addChild(textImage_, 1);
    }
    bw::MenuItemSprite* no = noButton_ =
        screens::makeButton("buttons/btn_no.png", "buttons/btn_no_clicked.png",
                            [this](bw::Ref* sender) { cbNo(sender); });
    bw::MenuItemSprite* yes = yesButton_ =
        screens::makeButton("buttons/btn_yes.png", "buttons/btn_yes_clicked.png",
                            [this](bw::Ref* sender) { cbYes(sender); });
    bw::Menu* menu = bw::Menu::create({yes, no});
    menu->alignItemsHorizontallyWithPadding(size.width * 0.1f);
    menu->setPosition(bw::Vec2(size.width * 0.5f, size.height * 0.375f));
    addChild(menu, 1);  // no tag 9: a question is never disabled under another popup
}

void PopupConfirm::setSpriteText(int number, bw::Vec2 position) {
    if (textImage_) {
        Common::setSpriteFrame(textImage_, textFrameFor(number));
        textImage_->setPosition(position);
        textImage_->setVisible(true);
    }
    if (titleImage_) Common::setSpriteFrame(titleImage_, titleFrameFor(number));
}

void PopupConfirm::setText(const char* name, float scale, bw::Vec2 position) {
    if (textLabel_) {
        // A null name leaves the label's present text and still applies scale, position and
        // visibility.
        if (name) {
            char text[512];
            // snprintf cuts a long name's message to 511 characters and the closing zero, so the
            // buffer cannot overflow.
            std::snprintf(text, sizeof text, "%s is challenging\n\nyou to a game! Accept?", name);
            textLabel_->setString(text);
        }
        textLabel_->setScale(scale);
        textLabel_->setPosition(position);
        textLabel_->setVisible(true);
    }
    if (titleImage_) titleImage_->setVisible(false);
}

void PopupConfirm::setDetail(const std::string& text, float scale) {
    if (!textLabel_) return;
    textLabel_->setHorizontalAlignment(bw::TextHAlignment::Center);
    textLabel_->setString(text);
    textLabel_->setScale(scale);
    if (textImage_) {
        // Read from the image at this moment: a later setSpriteText moves the image but not the
        // label.
        textLabel_->setPosition(textImage_->getPosition());
        textImage_->setVisible(false);
    }
    textLabel_->setVisible(true);
}

// `action` refers to yes_ or no_ inside this popup, so the retain also keeps the running function
// itself alive. The release must stay last, as it may delete the popup.
void PopupConfirm::answer(const Action& action) {
    CommonSound::sharedSound()->playEffect("click.mp3");
    retain();  // the action may take the scene away; this popup stays alive until it returns
    if (action) action(this);
    removeFromParentAndCleanup(true);
    release();
}

void PopupConfirm::cbYes(bw::Ref*) {
    answer(yes_);
}
void PopupConfirm::cbNo(bw::Ref*) {
    answer(no_);
}
