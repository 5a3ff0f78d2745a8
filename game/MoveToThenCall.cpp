#include "game/MoveToThenCall.h"

#include <algorithm>

#include "engine/Node.h"

MoveToThenCall* MoveToThenCall::create(float duration, bw::Vec2 position,
                                       std::function<void()> then) {
    auto* action = new MoveToThenCall(duration, position, std::move(then));
    action->autorelease();
    return action;
}

MoveToThenCall* MoveToThenCall::clone() const {
    return create(duration_, end_, then_);
}

void MoveToThenCall::startWithTarget(bw::Node* target) {
    bw::ActionInterval::startWithTarget(target);
    moving_ = false;
    called_ = false;
    moved_ = 0;
}

void MoveToThenCall::step(float dt) {
    elapsed_ += dt;
    if (called_ || !target_) return;
    if (!moving_) {
        moving_ = true;
        moved_ = 0;
        startPosition_ = previousPosition_ = target_->getPosition();
        delta_ = end_ - target_->getPosition();
    }
    moved_ += dt;
    float t = 1.0f;
    if (duration_ > 0 && moved_ + bw::detail::kActionTimeEpsilon < duration_)
        t = std::clamp(static_cast<float>(moved_ / duration_), 0.0f, 1.0f);
    // Whatever else moved the target since our last step shifts our line with it.
    startPosition_ += target_->getPosition() - previousPosition_;
    const bw::Vec2 next = startPosition_ + delta_ * t;
    target_->setPosition(next);
    previousPosition_ = next;
    // Written as the test for a finished move, so that a move of no usable length (NaN)
    // never finishes, as a MoveTo would not.
    if (!(moved_ + bw::detail::kActionTimeEpsilon >= duration_)) return;
    called_ = true;
    // The call may stop this action or remove its target: nothing of it is read after.
    if (then_) then_();
}
