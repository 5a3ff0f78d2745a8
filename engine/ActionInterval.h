// Timed actions (each with its real curve) and the composites: sequence, spawn, repeat forever.
// Every create() returns an autoreleased action that has not started.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <span>
#include <utility>
#include <vector>

#include "engine/Action.h"
#include "engine/Math.h"

namespace bw {

// Moves by a delta, linearly. Moves stack: a MoveBy adds its motion to whatever else moves the
// target in the same frame.
class MoveBy : public ActionInterval {
  public:
    static MoveBy* create(float duration, Vec2 delta);
    MoveBy* clone() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

  protected:
    MoveBy(float duration, Vec2 delta) : ActionInterval(duration), delta_(delta) {}

    Vec2 delta_;
    Vec2 startPosition_;
    Vec2 previousPosition_;
};

class MoveTo : public MoveBy {
  public:
    static MoveTo* create(float duration, Vec2 position);
    MoveTo* clone() const override;
    void startWithTarget(Node* target) override;

  private:
    MoveTo(float duration, Vec2 position) : MoveBy(duration, Vec2()), end_(position) {}
    Vec2 end_;
};

// Parabolic hops: each of `jumps` hops rises `height` points above the straight line.
class JumpBy : public ActionInterval {
  public:
    static JumpBy* create(float duration, Vec2 delta, float height, int jumps);
    JumpBy* clone() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

  protected:
    JumpBy(float duration, Vec2 delta, float height, int jumps)
        : ActionInterval(duration), delta_(delta), height_(height), jumps_(jumps) {}

    Vec2 delta_;
    float height_;
    int jumps_;
    Vec2 startPosition_;
    Vec2 previousPosition_;
};

class JumpTo : public JumpBy {
  public:
    static JumpTo* create(float duration, Vec2 position, float height, int jumps);
    JumpTo* clone() const override;
    void startWithTarget(Node* target) override;

  private:
    JumpTo(float duration, Vec2 position, float height, int jumps)
        : JumpBy(duration, Vec2(), height, jumps), end_(position) {}
    Vec2 end_;
};

class ScaleTo : public ActionInterval {
  public:
    static ScaleTo* create(float duration, float scale);
    static ScaleTo* create(float duration, float scaleX, float scaleY);
    ScaleTo* clone() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

  private:
    ScaleTo(float duration, float sx, float sy) : ActionInterval(duration), endX_(sx), endY_(sy) {}
    float endX_, endY_;
    float startX_ = 1, startY_ = 1;
};

// Turns the short way round to an angle in degrees (clockwise positive).
class RotateTo : public ActionInterval {
  public:
    static RotateTo* create(float duration, float degrees);
    RotateTo* clone() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

  private:
    RotateTo(float duration, float degrees) : ActionInterval(duration), end_(degrees) {}
    float end_;
    float start_ = 0;
    float diff_ = 0;
};

class RotateBy : public ActionInterval {
  public:
    static RotateBy* create(float duration, float degrees);
    RotateBy* clone() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

  private:
    RotateBy(float duration, float degrees) : ActionInterval(duration), delta_(degrees) {}
    float delta_;
    float start_ = 0;
};

class TintTo : public ActionInterval {
  public:
    static TintTo* create(float duration, std::uint8_t r, std::uint8_t g, std::uint8_t b);
    TintTo* clone() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

  private:
    TintTo(float duration, Color3B to) : ActionInterval(duration), to_(to) {}
    Color3B to_;
    Color3B from_;
};

class FadeTo : public ActionInterval {
  public:
    static FadeTo* create(float duration, std::uint8_t opacity);
    FadeTo* clone() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

  protected:
    FadeTo(float duration, std::uint8_t opacity) : ActionInterval(duration), to_(opacity) {}
    std::uint8_t to_;
    std::uint8_t from_ = 255;
};

class FadeIn : public FadeTo {
  public:
    static FadeIn* create(float duration);
    FadeIn* clone() const override;

  private:
    explicit FadeIn(float duration) : FadeTo(duration, 255) {}
};

class FadeOut : public FadeTo {
  public:
    static FadeOut* create(float duration);
    FadeOut* clone() const override;

  private:
    explicit FadeOut(float duration) : FadeTo(duration, 0) {}
};

class DelayTime : public ActionInterval {
  public:
    static DelayTime* create(float duration);
    DelayTime* clone() const override;

  private:
    explicit DelayTime(float duration) : ActionInterval(duration) {}
};

// A wait and then a call: the same as a sequence of a delay and a CallFunc, in one action (the
// call is made in the step that completes the wait). For the many short waits of a busy field.
class DelayedCall : public ActionInterval {
  public:
    static DelayedCall* create(float duration, std::function<void()> function);
    DelayedCall* clone() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

  private:
    DelayedCall(float duration, std::function<void()> function)
        : ActionInterval(duration), function_(std::move(function)) {}
    std::function<void()> function_;
    bool called_ = false;
};

// Runs its steps one after another. Time a step overshoots by carries into the next, so the
// whole sequence ends exactly when its total duration has elapsed.
class Sequence : public ActionInterval {
  public:
    // Null entries are skipped; an empty list makes a sequence that finishes at once.
    static Sequence* create(std::initializer_list<FiniteTimeAction*> steps);
    static Sequence* create(const std::vector<FiniteTimeAction*>& steps);
    Sequence* clone() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void step(float dt) override;
    void update(float t) override;
    bool isDone() const override;

  private:
    explicit Sequence(std::span<FiniteTimeAction* const> steps);
    void advance(double dt);
    FiniteTimeAction* stepAt(std::size_t i) const {
        return i < kInlineSteps ? inline_[i].get() : more_[i - kInlineSteps].get();
    }

    // Most sequences are two or three steps: those live in the sequence itself, one memory
    // fetch fewer for every frame they run. What a step reads comes first, right after the
    // base's members, the rest of the steps last: a step reads 96 bytes from the start.
    static constexpr std::size_t kInlineSteps = 3;
    double fed_ = 0;
    std::uint32_t count_ = 0;
    std::uint32_t current_ = 0;
    bool currentStarted_ = false;
    RefPtr<FiniteTimeAction> inline_[kInlineSteps];
    std::vector<RefPtr<FiniteTimeAction>> more_;
};

// Runs its actions together; done when the longest is.
class Spawn : public ActionInterval {
  public:
    static Spawn* create(std::initializer_list<FiniteTimeAction*> actions);
    static Spawn* create(const std::vector<FiniteTimeAction*>& actions);
    Spawn* clone() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void step(float dt) override;
    void update(float t) override;
    bool isDone() const override;

  private:
    explicit Spawn(std::span<FiniteTimeAction* const> actions);

    struct Part {
        RefPtr<FiniteTimeAction> action;
        bool done = false;
    };
    std::vector<Part> parts_;
};

// Restarts its action each time it finishes, carrying the overshoot; never done.
class RepeatForever : public Action {
  public:
    static RepeatForever* create(FiniteTimeAction* action);
    RepeatForever* clone() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void step(float dt) override;
    bool isDone() const override { return false; }
    FiniteTimeAction* getInnerAction() const { return inner_.get(); }

  private:
    explicit RepeatForever(FiniteTimeAction* action) : inner_(action) {}
    RefPtr<FiniteTimeAction> inner_;
};

}  // namespace bw
