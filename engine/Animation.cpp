/*
 * Builds frame lists and plays them by mapping an action's progress onto a frame index. Animate
 * fixes its duration at construction, yet reads the frames and loop count from the shared
 * Animation at each update. startWithTarget records what the sprite showed, update swaps frames,
 * and stop puts the old image back if asked to.
 */
#include "engine/Animation.h"

#include <algorithm>
#include <cmath>

#include "engine/Sprite.h"

namespace bw {

Animation* Animation::create() {
    auto* a = new Animation();
    a->autorelease();
    return a;
}

Animation* Animation::create(const std::vector<SpriteFrame*>& frames, float delayPerUnit,
                             unsigned loops) {
    Animation* a = create();
    for (SpriteFrame* f : frames) a->addSpriteFrame(f);
    a->setDelayPerUnit(delayPerUnit);
    a->setLoops(loops);
    return a;
}

void Animation::addSpriteFrame(SpriteFrame* frame) {
    if (frame) frames_.emplace_back(frame);
}

void Animation::addSpriteFrameWithName(const std::string& frameName) {
    addSpriteFrame(SpriteFrameCache::getInstance()->getSpriteFrameByName(frameName));
}

Animate::Animate(Animation* animation)
    : ActionInterval(
          animation ? animation->getDuration() * static_cast<float>(animation->getLoops()) : 0),
      animation_(animation) {}

Animate* Animate::create(Animation* animation) {
    // The empty Animation put in for null lets the other methods use animation_ without a null
    // check.
    return detail::autoreleased(new Animate(animation ? animation : Animation::create()));
}

Animate* Animate::clone() const {
    return create(animation_.get());
}

void Animate::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    sprite_ = dynamic_cast<Sprite*>(target);
    shown_ = -1;
    original_ = nullptr;
    hadNoFrame_ = false;
    // The image is saved only if the flag is set by now; turning it on mid-run restores nothing in
    // stop().
    if (sprite_ && animation_->getRestoreOriginalFrame()) {
        original_ = sprite_->getSpriteFrame();
        // A sprite without a frame of its own (an empty effect sprite) goes back to empty.
        hadNoFrame_ =
            !original_ && !sprite_->getTexture() && sprite_->getTextureRect().size == Size();
    }
}

void Animate::update(float t) {
    if (!sprite_ || !target_) return;
    const auto& frames = animation_->getFrames();
    if (frames.empty()) return;
    const std::size_t n = frames.size();
    const std::size_t total = n * animation_->getLoops();
    // Frame k of the whole run shows from k / total of the duration on; t = 1 is the last.
    auto k = static_cast<std::size_t>(std::floor(static_cast<double>(t) * total));
    // With 4 frames and 2 loops, t = 0.6 gives 4.8, so k = 4 and index 0 of the second loop; t = 1
    // gives 8, cut to 7. The total is at least 1, as empty lists returned above and setLoops turns
    // 0 into 1.
    k = std::min(k, total - 1);
    const int index = static_cast<int>(k % n);
    if (index == shown_ && t < 1.0f) return;
    shown_ = index;
    sprite_->setSpriteFrame(frames[k % n].get());
}

void Animate::stop() {
    if (sprite_ && target_ && animation_->getRestoreOriginalFrame()) {
        if (original_) {
            sprite_->setSpriteFrame(original_.get());
        } else if (hadNoFrame_) {
            sprite_->clearImage();
        }
    }
    original_ = nullptr;
    sprite_ = nullptr;
    ActionInterval::stop();
}

}  // namespace bw
