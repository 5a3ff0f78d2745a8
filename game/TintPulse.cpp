/*
 * Takes a node's colour through two timed tints and then makes one call, with stage_ counting from
 * 0 to 3. startWithTarget rewinds the stages, and step runs as many as its time covers, so one
 * long frame can finish both tints and reach the call.
 */
#include "game/TintPulse.h"

#include <algorithm>
#include <cstdint>

#include "engine/Node.h"

namespace {
std::uint8_t lerpByte(std::uint8_t from, std::uint8_t to, float t) {
    const float v = from + (static_cast<float>(to) - static_cast<float>(from)) * t;
    return static_cast<std::uint8_t>(std::clamp(v, 0.0f, 255.0f));
}
}  // namespace

// Negative times count as 0, both in the stages and in the total given to the base class.
TintPulse::TintPulse(float firstSeconds, bw::Color3B first, float secondSeconds,
                     bw::Color3B second, std::function<void()> then)
    : bw::ActionInterval((firstSeconds < 0 ? 0 : firstSeconds) +
                         (secondSeconds < 0 ? 0 : secondSeconds)),
      seconds_{firstSeconds < 0 ? 0 : firstSeconds, secondSeconds < 0 ? 0 : secondSeconds},
      to_{first, second},
      then_(std::move(then)) {}

TintPulse* TintPulse::create(float firstSeconds, bw::Color3B first, float secondSeconds,
                             bw::Color3B second, std::function<void()> then) {
    auto* action = new TintPulse(firstSeconds, first, secondSeconds, second, std::move(then));
    action->autorelease();
    return action;
}

TintPulse* TintPulse::clone() const {
    return create(seconds_[0], to_[0], seconds_[1], to_[1], then_);
}

void TintPulse::startWithTarget(bw::Node* target) {
    bw::ActionInterval::startWithTarget(target);
    stage_ = 0;
    stageStarted_ = false;
}

void TintPulse::step(float dt) {
    elapsed_ += dt;
    double remaining = dt;
    while (stage_ < 2 && target_) {
        if (!stageStarted_) {
            stageStarted_ = true;
            stageElapsed_ = 0;
            from_ = target_->getColor();
        }
        const float seconds = seconds_[stage_];
        stageElapsed_ += static_cast<float>(remaining);
        // Stays 1 for a finished or zero-length tint, so the exact target colour is set before the
        // next stage reads it back as its start.
        float t = 1.0f;
        if (seconds > 0 && stageElapsed_ + bw::detail::kActionTimeEpsilon < seconds)
            t = std::clamp(static_cast<float>(stageElapsed_ / seconds), 0.0f, 1.0f);
        const bw::Color3B to = to_[stage_];
        target_->setColor(bw::Color3B(lerpByte(from_.r, to.r, t), lerpByte(from_.g, to.g, t),
                                      lerpByte(from_.b, to.b, t)));
        if (!(stageElapsed_ + bw::detail::kActionTimeEpsilon >= seconds)) return;
        // With tints of 0.1 and 0.2 seconds, a first step of 0.15 ends the first and carries 0.05
        // into the second, which then stands at t 0.25.
        remaining = std::max(0.0, stageElapsed_ - static_cast<double>(seconds));
        stageStarted_ = false;
        ++stage_;
    }
    if (stage_ != 2 || !target_) return;
    // Marked done before the call, so isDone is already true during it and a further step cannot
    // make the call again.
    stage_ = 3;
    // The call may stop this action or remove its target: nothing of it is read after.
    if (then_) then_();
}
