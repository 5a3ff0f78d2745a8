/*
 * Timed actions and the composites that run them. The simple ones record the target's state in
 * startWithTarget and, in update, set it from that start and the progress, so frame errors don't
 * pile up. Sequence and Spawn feed frame time to their children in step, and have an update as
 * well for when an ease drives them by progress. A child's callback may stop the composite in the
 * middle of a step, so they check target_ again before going on.
 */
#include "engine/ActionInterval.h"

#include <algorithm>
#include <cmath>

#include "engine/Node.h"

namespace bw {
using detail::autoreleased;

// --- MoveBy / MoveTo -----------------------------------------------------------------------

MoveBy* MoveBy::create(float duration, Vec2 delta) {
    return autoreleased(new MoveBy(duration, delta));
}
MoveBy* MoveBy::clone() const {
    return create(duration_, delta_);
}

// Both positions begin equal, so the first update sees no outside motion.
void MoveBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    startPosition_ = previousPosition_ = target->getPosition();
}

void MoveBy::update(float t) {
    if (!target_) return;
    // Whatever else moved the target since our last step shifts our line with it.
    startPosition_ += target_->getPosition() - previousPosition_;
    // With a start of 0 and a delta of 10, t = 0.5 puts x at 5. If something else then moves it to
    // 8, the start becomes 3 and the move ends at 13, which keeps the outside 3.
    const Vec2 next = startPosition_ + delta_ * t;
    target_->setPosition(next);
    previousPosition_ = next;
}

MoveTo* MoveTo::create(float duration, Vec2 position) {
    return autoreleased(new MoveTo(duration, position));
}
MoveTo* MoveTo::clone() const {
    return create(duration_, end_);
}

// The delta can only be known now, from where the target stands at the start. A repeated run works
// it out afresh.
void MoveTo::startWithTarget(Node* target) {
    MoveBy::startWithTarget(target);
    delta_ = end_ - target->getPosition();
}

// --- JumpBy / JumpTo -----------------------------------------------------------------------

JumpBy* JumpBy::create(float duration, Vec2 delta, float height, int jumps) {
    return autoreleased(new JumpBy(duration, delta, height, jumps));
}
JumpBy* JumpBy::clone() const {
    return create(duration_, delta_, height_, jumps_);
}

void JumpBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    startPosition_ = previousPosition_ = target->getPosition();
}

// frac is the progress within the current hop, and 4 * frac * (1 - frac) peaks at 1 halfway. With
// 2 jumps, t = 0.25 gives frac 0.5 and the full height; t = 1 gives frac 0, so the target lands on
// the line. Zero or negative jumps leave a straight move.
void JumpBy::update(float t) {
    if (!target_) return;
    const float hops = static_cast<float>(std::max(jumps_, 0));
    const float frac = hops > 0 ? std::fmod(t * hops, 1.0f) : 0.0f;
    const float lift = height_ * 4.0f * frac * (1.0f - frac);
    startPosition_ += target_->getPosition() - previousPosition_;
    const Vec2 next = startPosition_ + Vec2(delta_.x * t, delta_.y * t + lift);
    target_->setPosition(next);
    previousPosition_ = next;
}

JumpTo* JumpTo::create(float duration, Vec2 position, float height, int jumps) {
    return autoreleased(new JumpTo(duration, position, height, jumps));
}
JumpTo* JumpTo::clone() const {
    return create(duration_, end_, height_, jumps_);
}

// As in MoveTo, the base start clears the way and the delta is then taken from the current
// position.
void JumpTo::startWithTarget(Node* target) {
    JumpBy::startWithTarget(target);
    delta_ = end_ - target->getPosition();
}

// --- ScaleTo -------------------------------------------------------------------------------

ScaleTo* ScaleTo::create(float duration, float scale) {
    return autoreleased(new ScaleTo(duration, scale, scale));
}
ScaleTo* ScaleTo::create(float duration, float sx, float sy) {
    return autoreleased(new ScaleTo(duration, sx, sy));
}
ScaleTo* ScaleTo::clone() const {
    return create(duration_, endX_, endY_);
}

void ScaleTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    startX_ = target->getScaleX();
    startY_ = target->getScaleY();
}

void ScaleTo::update(float t) {
    if (!target_) return;
    target_->setScaleX(startX_ + (endX_ - startX_) * t);
    target_->setScaleY(startY_ + (endY_ - startY_) * t);
}

// --- RotateTo / RotateBy -------------------------------------------------------------------

RotateTo* RotateTo::create(float duration, float degrees) {
    return autoreleased(new RotateTo(duration, degrees));
}
RotateTo* RotateTo::clone() const {
    return create(duration_, end_);
}

void RotateTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    start_ = std::fmod(target->getRotation(), 360.0f);
    // The short way round: a difference in (-180, 180].
    float diff = std::fmod(end_ - start_, 360.0f);
    // From 350 to 10 the raw difference is -340, which becomes 20, so the turn passes through 360
    // and ends at 370 rather than going back. An exact half turn goes the positive way.
    if (diff > 180.0f) diff -= 360.0f;
    if (diff <= -180.0f) diff += 360.0f;
    diff_ = diff;
}

void RotateTo::update(float t) {
    if (target_) target_->setRotation(start_ + diff_ * t);
}

RotateBy* RotateBy::create(float duration, float degrees) {
    return autoreleased(new RotateBy(duration, degrees));
}
RotateBy* RotateBy::clone() const {
    return create(duration_, delta_);
}

// The delta is not wrapped, unlike in RotateTo, so 720 makes two full turns.
void RotateBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    start_ = target->getRotation();
}

void RotateBy::update(float t) {
    if (target_) target_->setRotation(start_ + delta_ * t);
}

// --- TintTo / FadeTo -----------------------------------------------------------------------

namespace {
std::uint8_t lerpByte(std::uint8_t from, std::uint8_t to, float t) {
    const float v = from + (static_cast<float>(to) - static_cast<float>(from)) * t;
    return static_cast<std::uint8_t>(std::clamp(v, 0.0f, 255.0f));
}
}  // namespace

TintTo* TintTo::create(float duration, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    return autoreleased(new TintTo(duration, Color3B(r, g, b)));
}
TintTo* TintTo::clone() const {
    return create(duration_, to_.r, to_.g, to_.b);
}

void TintTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    from_ = target->getColor();
}

void TintTo::update(float t) {
    if (!target_) return;
    target_->setColor(Color3B(lerpByte(from_.r, to_.r, t), lerpByte(from_.g, to_.g, t),
                              lerpByte(from_.b, to_.b, t)));
}

FadeTo* FadeTo::create(float duration, std::uint8_t opacity) {
    return autoreleased(new FadeTo(duration, opacity));
}
FadeTo* FadeTo::clone() const {
    return create(duration_, to_);
}

// Fades from the opacity the target has now, so a FadeIn on a fully opaque node changes nothing.
void FadeTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    from_ = target->getOpacity();
}

void FadeTo::update(float t) {
    if (target_) target_->setOpacity(lerpByte(from_, to_, t));
}

FadeIn* FadeIn::create(float duration) {
    return autoreleased(new FadeIn(duration));
}
FadeIn* FadeIn::clone() const {
    return create(duration_);
}

FadeOut* FadeOut::create(float duration) {
    return autoreleased(new FadeOut(duration));
}
FadeOut* FadeOut::clone() const {
    return create(duration_);
}

// Has no update of its own: the empty one in Action is called while the interval's clock runs.
DelayTime* DelayTime::create(float duration) {
    return autoreleased(new DelayTime(duration));
}
DelayTime* DelayTime::clone() const {
    return create(duration_);
}

DelayedCall* DelayedCall::create(float duration, std::function<void()> function) {
    return autoreleased(new DelayedCall(duration, std::move(function)));
}
DelayedCall* DelayedCall::clone() const {
    return create(duration_, function_);
}

// Cleared for each run, so a repeated wait calls again.
void DelayedCall::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    called_ = false;
}

void DelayedCall::update(float t) {
    if (t < 1.0f || called_) return;
    // Set before the call, so an update that arrives from inside the function, or a second one at
    // 1, doesn't call again.
    called_ = true;
    if (function_) function_();
}

// --- Sequence ------------------------------------------------------------------------------

namespace {
float totalDuration(std::span<FiniteTimeAction* const> steps) {
    float total = 0;
    for (auto* s : steps)
        if (s) total += s->getDuration();
    return total;
}
float longestDuration(std::span<FiniteTimeAction* const> actions) {
    float longest = 0;
    for (auto* a : actions)
        if (a) longest = std::max(longest, a->getDuration());
    return longest;
}
}  // namespace

// The first three steps go inline and a fourth lands in more_[0], the layout stepAt() reads. Nulls
// don't advance count_, so the stored steps have no gaps.
Sequence::Sequence(std::span<FiniteTimeAction* const> steps)
    : ActionInterval(totalDuration(steps)) {
    for (auto* s : steps) {
        if (!s) continue;
        if (count_ < kInlineSteps) {
            inline_[count_] = RefPtr<FiniteTimeAction>(s);
        } else {
            more_.emplace_back(s);
        }
        ++count_;
    }
}

Sequence* Sequence::create(std::initializer_list<FiniteTimeAction*> steps) {
    return autoreleased(new Sequence(std::span(steps.begin(), steps.size())));
}
Sequence* Sequence::create(const std::vector<FiniteTimeAction*>& steps) {
    return autoreleased(new Sequence(steps));
}

Sequence* Sequence::clone() const {
    std::vector<FiniteTimeAction*> copies;
    for (std::size_t i = 0; i < count_; ++i) copies.push_back(stepAt(i)->clone());
    return create(copies);
}

// No step is started here. Each starts when it is reached, so a MoveTo after another move measures
// from where that move ended.
void Sequence::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    current_ = 0;
    currentStarted_ = false;
    fed_ = 0;
}

// Only the current step can be running; those before it were stopped as they finished, and those
// after it have not started.
void Sequence::stop() {
    if (current_ < count_ && currentStarted_) stepAt(current_)->stop();
    currentStarted_ = false;
    ActionInterval::stop();
}

// With steps of 0.3 s and 0.5 s, a dt of 0.4 finishes the first and gives the second its leftover
// 0.1 in the same call. An instant leaves over all it was given, so it takes no time from the
// steps behind it.
void Sequence::advance(double dt) {
    fed_ += dt;
    double remaining = dt;
    while (current_ < count_) {
        FiniteTimeAction* s = stepAt(current_);
        if (!currentStarted_) {
            s->startWithTarget(target_);
            currentStarted_ = true;
        }
        s->step(static_cast<float>(remaining));
        // A step may stop us (a callback that stops its node's actions or removes the node).
        if (!target_) return;
        if (!s->isDone()) return;
        remaining = s->leftover();
        s->stop();
        currentStarted_ = false;
        ++current_;
    }
}

// Skips the interval's own step: the children get real seconds, not a fraction of the total.
void Sequence::step(float dt) {
    elapsed_ += dt;
    advance(dt);
}

void Sequence::update(float t) {
    // Driven through a curve (an ease): move forward to the matching point in time.
    const double wanted = static_cast<double>(t) * duration_;
    // fed_ only grows, so a curve that dips backwards leaves the sequence waiting until progress
    // passes the time already fed.
    if (wanted > fed_) advance(wanted - fed_);
    if (t < 1.0f) return;
    // Rounding can leave the time fed a hair short of the total. At full progress the remaining
    // steps are therefore pushed to their end, in order.
    while (target_ && current_ < count_) {
        FiniteTimeAction* s = stepAt(current_);
        if (!currentStarted_) s->startWithTarget(target_);
        s->update(1.0f);
        if (!target_) return;
        s->stop();
        currentStarted_ = false;
        ++current_;
    }
}

// Decided by the steps, not the clock, so a trailing instant must have run before the sequence
// counts as done.
bool Sequence::isDone() const {
    return current_ >= count_;
}

// --- Spawn ---------------------------------------------------------------------------------

Spawn::Spawn(std::span<FiniteTimeAction* const> actions)
    : ActionInterval(longestDuration(actions)) {
    parts_.reserve(actions.size());
    for (auto* a : actions)
        if (a) parts_.push_back(Part{RefPtr<FiniteTimeAction>(a), false});
}

Spawn* Spawn::create(std::initializer_list<FiniteTimeAction*> actions) {
    return autoreleased(new Spawn(std::span(actions.begin(), actions.size())));
}
Spawn* Spawn::create(const std::vector<FiniteTimeAction*>& actions) {
    return autoreleased(new Spawn(actions));
}

Spawn* Spawn::clone() const {
    std::vector<FiniteTimeAction*> copies;
    for (const auto& p : parts_) copies.push_back(p.action->clone());
    return create(copies);
}

void Spawn::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    for (auto& p : parts_) {
        p.done = false;
        p.action->startWithTarget(target);
    }
}

// Parts that finished earlier were already stopped. Marking the rest done keeps a second stop()
// from reaching them again.
void Spawn::stop() {
    for (auto& p : parts_) {
        if (!p.done) p.action->stop();
        p.done = true;
    }
    ActionInterval::stop();
}

// Each unfinished part gets the same dt. One that finishes is stopped at once and skipped while
// longer ones go on.
void Spawn::step(float dt) {
    elapsed_ += dt;
    for (auto& p : parts_) {
        if (p.done) continue;
        p.action->step(dt);
        if (!target_) return;
        if (p.action->isDone()) {
            p.done = true;
            p.action->stop();
        }
    }
}

void Spawn::update(float t) {
    for (auto& p : parts_) {
        if (p.done) continue;
        const float d = p.action->getDuration();
        // Rescales shared progress to the part's own length: in a 2 s spawn, a 0.5 s part is at
        // 0.4 when t is 0.1 and finishes at t = 0.25. A part without duration completes on the
        // first update.
        const float local = (d > 0 && duration_ > 0) ? std::min(1.0f, t * duration_ / d) : 1.0f;
        p.action->update(local);
        if (!target_) return;
        if (local >= 1.0f) {
            p.done = true;
            p.action->stop();
        }
    }
}

// With no parts the loop finds nothing unfinished, so an empty spawn is done at once.
bool Spawn::isDone() const {
    for (const auto& p : parts_)
        if (!p.done) return false;
    return true;
}

// --- RepeatForever -------------------------------------------------------------------------

RepeatForever* RepeatForever::create(FiniteTimeAction* action) {
    return autoreleased(new RepeatForever(action));
}

RepeatForever* RepeatForever::clone() const {
    return create(inner_->clone());
}

// Has no duration to set up, as it derives from Action directly; for the same reason it can't be a
// step of a Sequence or Spawn.
void RepeatForever::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    inner_->startWithTarget(target);
}

void RepeatForever::stop() {
    inner_->stop();
    Action::stop();
}

// With a 0.1 s inner action, a dt of 0.25 finishes two rounds and leaves the third 0.05 s in.
void RepeatForever::step(float dt) {
    inner_->step(dt);
    // A long frame may finish several short rounds; the cap keeps a zero-length round from
    // spinning.
    for (int round = 0; round < 64 && target_ && inner_->isDone(); ++round) {
        const double left = inner_->leftover();
        inner_->stop();
        inner_->startWithTarget(target_);
        // The next round is already started here, ready for the next frame. A zero-length action
        // stops at this point, so it runs once per step.
        if (left <= detail::kActionTimeEpsilon || inner_->getDuration() <= 0) break;
        inner_->step(static_cast<float>(left));
    }
}

}  // namespace bw
