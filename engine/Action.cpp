/*
 * Turns frame time into progress for actions. A run begins with startWithTarget, which resets the
 * clock; step adds to it and calls update, with a fraction for intervals and once with 1 for
 * instants. stop clears the target, which other actions read as the sign that the run has ended.
 */
#include "engine/Action.h"

#include <algorithm>

#include "engine/Node.h"

namespace bw {

void Action::startWithTarget(Node* target) {
    target_ = target;
    originalTarget_ = target;
}

void Action::stop() {
    target_ = nullptr;
}

void Action::update(float) {}

double FiniteTimeAction::leftover() const {
    return std::max(0.0, elapsed_ - duration_);
}

void FiniteTimeAction::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    elapsed_ = 0;
}

void ActionInterval::step(float dt) {
    elapsed_ += dt;
    float t = 1.0f;
    // The same test as isDone(), so the step that finishes the run also gives update exactly 1.
    if (duration_ > 0 && elapsed_ + detail::kActionTimeEpsilon < duration_)
        t = std::clamp(static_cast<float>(elapsed_ / duration_), 0.0f, 1.0f);
    update(t);
}

bool ActionInterval::isDone() const {
    return elapsed_ + detail::kActionTimeEpsilon >= duration_;
}

void ActionInstant::startWithTarget(Node* target) {
    FiniteTimeAction::startWithTarget(target);
    done_ = false;
}

// Time counts even though the duration is 0, so leftover() passes the whole dt on. done_ is set
// before update, so a nested step can't perform it twice.
void ActionInstant::step(float dt) {
    elapsed_ += dt;
    if (done_) return;
    done_ = true;
    update(1.0f);
}

}  // namespace bw
