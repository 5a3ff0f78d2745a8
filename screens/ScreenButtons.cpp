// ScreenButtons: see the header.
#include "screens/ScreenButtons.h"

#include "engine/Sprite.h"
#include "fx/CommonSound.h"

namespace screens {

bw::MenuItemSprite* makeButton(const char* normal, const char* pressed, bw::MenuCallback callback) {
    return bw::MenuItemSprite::create(bw::Sprite::createWithSpriteFrameName(normal),
                                      bw::Sprite::createWithSpriteFrameName(pressed),
                                      std::move(callback));
}

void playClick() {
    CommonSound::sharedSound()->playEffect("click.mp3");
}

}  // namespace screens
