// ScreenButtons: see the header.
#include "screens/ScreenButtons.h"

#include "engine/Sprite.h"
#include "fx/CommonSound.h"
#include "platform/CommonPlatform.h"

namespace screens {

// Makes image buttons for the screens and gives them a shared disabled look and click sound.
// makeRateButton builds on makeButton and passes the result to showDisabled when the platform
// cannot open links.
bw::MenuItemSprite* makeButton(const char* normal, const char* pressed, bw::MenuCallback callback) {
    return bw::MenuItemSprite::create(bw::Sprite::createWithSpriteFrameName(normal),
                                      bw::Sprite::createWithSpriteFrameName(pressed),
                                      std::move(callback));
}

void showDisabled(bw::MenuItem* item) {
    if (!item) return;
    item->setEnabled(false);
    // Colour and opacity must cascade for the grey and the fade to reach the item's child images.
    item->setCascadeColorEnabled(true);
    item->setCascadeOpacityEnabled(true);
    item->setColor(bw::Color3B(120, 120, 120));
    item->setOpacity(150);
}

bw::MenuItemSprite* makeRateButton(bw::MenuCallback callback) {
    bw::MenuItemSprite* rate =
        makeButton("buttons/btn_rate.png", "buttons/btn_rate_clicked.png", std::move(callback));
    // Checked once, when the button is made.
    if (!CommonPlatform::sharedPlatform()->canOpenURL()) showDisabled(rate);
    return rate;
}

void playClick() {
    CommonSound::sharedSound()->playEffect("click.mp3");
}

}  // namespace screens
