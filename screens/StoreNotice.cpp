/*
 * Builds a message as one node, a tinted rectangle with the text over it, and hands it to the
 * Director as its overlay. That overlay slot is the only state: the node's own timed action
 * empties it again, and the lookup reads it back, matching by name so that a different overlay is
 * not taken for a notice.
 */
#include "screens/StoreNotice.h"

#include <algorithm>

#include "engine/ActionInstant.h"
#include "engine/ActionInterval.h"
#include "engine/Director.h"
#include "engine/Label.h"
#include "engine/Sprite.h"
#include "game/Common.h"

void StoreNotice::show(const std::string& text) {
    bw::Director* director = bw::Director::getInstance();
    const bw::Size win = director->getWinSize();
    bw::Node* notice = bw::Node::create();
    notice->setName(kName);
    // The fade runs on this parent while the children do the drawing, so they must take their
    // opacity from it.
    notice->setCascadeOpacityEnabled(true);
    bw::Label* label = Common::createBMFont(text.c_str(), "font_white.fnt");
    bw::Size box(win.width * 0.9f, 120.0f);
    if (label) {
        const bw::Size size = label->getContentSize();
        // Scaled down to fit the width rather than cut.
        const float scale = std::min(1.0f, (box.width - 40.0f) / std::max(size.width, 1.0f));
        label->setScale(scale);
        // The height follows the scaled text, plus 40: a label 100 high at scale 0.5 gives a box
        // of 90.
        box.height = size.height * scale + 40.0f;
    }
    bw::Sprite* back = Common::createSpriteRect(box.width, box.height, bw::Color3B(40, 20, 20));
    back->setOpacity(220);
    // Below the top bars, so the level and the gold stay in sight.
    back->setPosition(win.width / 2, win.height - 110.0f - box.height / 2);
    notice->addChild(back);
    if (label) {
        label->setPosition(back->getPosition());
        notice->addChild(label);
    }
    notice->runAction(bw::Sequence::create(
        {bw::DelayTime::create(kSeconds), bw::FadeOut::create(0.5f),
         bw::CallFunc::create([] { bw::Director::getInstance()->setOverlay(nullptr); })}));
    director->setOverlay(notice);
}

bw::Node* StoreNotice::current() {
    bw::Node* overlay = bw::Director::getInstance()->getOverlay();
    return overlay && overlay->getName() == kName ? overlay : nullptr;
}
