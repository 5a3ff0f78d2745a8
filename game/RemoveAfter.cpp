/*
 * Counts time on one node, lowering its opacity if asked, then detaches it. startWithTarget
 * rewinds the run, and step does the work until removed_ makes isDone true.
 */
#include "game/RemoveAfter.h"

#include <algorithm>

#include "engine/Node.h"

RemoveAfter* RemoveAfter::create(float duration, bool fadeOut) {
    auto* action = new RemoveAfter(duration, fadeOut);
    action->autorelease();
    return action;
}

RemoveAfter* RemoveAfter::clone() const {
    return create(duration_, fade_);
}

void RemoveAfter::startWithTarget(bw::Node* target) {
    bw::ActionInterval::startWithTarget(target);
    started_ = false;
    removed_ = false;
    waited_ = 0;
}

void RemoveAfter::step(float dt) {
    elapsed_ += dt;
    if (removed_ || !target_) return;
    if (!started_) {
        // As a fade in a sequence, from the opacity the target has at the first step.
        started_ = true;
        waited_ = 0;
        from_ = target_->getOpacity();
    }
    waited_ += dt;
    // The epsilon lets a wait that rounding leaves just short of the duration end on this step.
    const bool over = waited_ + bw::detail::kActionTimeEpsilon >= duration_;
    if (fade_) {
        float t = 1.0f;
        if (duration_ > 0 && !over) t = std::clamp(static_cast<float>(waited_ / duration_), 0.0f, 1.0f);
        // From 200, halfway gives 200 - 200 * 0.5 = 100.
        const float opacity = from_ + (0.0f - static_cast<float>(from_)) * t;
        target_->setOpacity(static_cast<std::uint8_t>(std::clamp(opacity, 0.0f, 255.0f)));
    }
    if (!over) return;
    // Set first, so no member is touched after the removal.
    removed_ = true;
    target_->removeFromParentAndCleanup(true);
}
