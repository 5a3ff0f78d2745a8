/*
 * Runs an inner action on a bent clock. The ease's own step works out linear progress, and update
 * reshapes it and hands it to the inner action's update; the inner step is not called, so the ease
 * alone keeps the time. Start and stop are passed on to the inner action.
 */
#include "engine/ActionEase.h"

#include <cassert>
#include <cmath>

namespace bw {
using detail::autoreleased;

ActionEase::ActionEase(ActionInterval* inner)
    : ActionInterval(inner ? inner->getDuration() : 0), inner_(inner) {
    assert(inner && "an ease needs an action to drive");
}

void ActionEase::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    if (inner_) inner_->startWithTarget(target);
}

void ActionEase::stop() {
    if (inner_) inner_->stop();
    ActionInterval::stop();
}

EaseIn* EaseIn::create(ActionInterval* inner, float rate) {
    return autoreleased(new EaseIn(inner, rate));
}
EaseIn* EaseIn::clone() const {
    return create(inner_->clone(), rate_);
}
// With rate 2, half the time gives pow(0.5, 2) = 0.25 of the inner progress.
void EaseIn::update(float t) {
    if (inner_) inner_->update(std::pow(t, rate_));
}

EaseBackIn* EaseBackIn::create(ActionInterval* inner) {
    return autoreleased(new EaseBackIn(inner));
}
EaseBackIn* EaseBackIn::clone() const {
    return create(inner_->clone());
}
// Progress goes below 0 early on: t = 0.5 gives 0.25 * (1.35079 - 1.70158), about -0.088, so the
// inner action must cope with negative values.
void EaseBackIn::update(float t) {
    constexpr float kOvershoot = 1.70158f;
    if (!inner_) return;
    // Exactly 1 at the end, so the inner action lands where it should.
    inner_->update(t >= 1.0f ? 1.0f : t * t * ((kOvershoot + 1.0f) * t - kOvershoot));
}

}  // namespace bw
