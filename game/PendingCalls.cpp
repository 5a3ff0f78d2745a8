#include "game/PendingCalls.h"

#include <algorithm>
#include <cmath>


PendingCalls* PendingCalls::create(std::function<void()> call) {
    auto* action = new PendingCalls(std::move(call));
    action->autorelease();
    return action;
}

PendingCalls* PendingCalls::clone() const {
    return create(call_);
}

void PendingCalls::add(float wait) {
    Wait w;
    w.seconds = wait < 0 ? 0 : wait;
    waits_.push_back(w);
}

void PendingCalls::step(float dt) {
    elapsed_ += dt;
    // Each wait as its DelayedCall would step: its time, its progress, the call once the
    // progress is whole, done once the time is reached. A wait asked for before this step
    // (during this frame's action pass too, by an action stepped before this one) is stepped
    // now, as a DelayedCall added to this node then would be; one asked for by a call made
    // here waits for the next pass.
    const std::size_t count = waits_.size();
    for (std::size_t i = 0; i < count && target_; ++i) {
        Wait& w = waits_[i];
        w.elapsed += dt;
        float t = 1.0f;
        if (w.seconds > 0 && w.elapsed + bw::detail::kActionTimeEpsilon < w.seconds)
            t = std::clamp(static_cast<float>(w.elapsed / w.seconds), 0.0f, 1.0f);
        if (t >= 1.0f && !waits_[i].called) {
            waits_[i].called = true;
            if (call_) call_();  // may add waits: nothing of w is read after
        }
    }
    const auto firstNew = waits_.begin() + static_cast<std::ptrdiff_t>(std::min(count, waits_.size()));
    waits_.erase(std::remove_if(waits_.begin(), firstNew,
                                [](const Wait& w) {
                                    return w.elapsed + bw::detail::kActionTimeEpsilon >= w.seconds;
                                }),
                 firstNew);
}
