// MoveToThenCall: a move to a point followed by a call, as one action: the same as a sequence
// of a MoveTo and a CallFunc, frame for frame (the move starts at the first step from wherever
// the target is then, keeps any other motion of the target added to its line, and the call
// comes in the step that completes the move, given the time left over). A field of hundreds of
// elements moves with these every frame: one object a move instead of three.
#pragma once

#include <functional>

#include "engine/Action.h"
#include "engine/Math.h"

class MoveToThenCall : public bw::ActionInterval {
  public:
    static MoveToThenCall* create(float duration, bw::Vec2 position, std::function<void()> then);
    MoveToThenCall* clone() const override;
    void startWithTarget(bw::Node* target) override;
    void step(float dt) override;
    bool isDone() const override { return called_; }

  private:
    MoveToThenCall(float duration, bw::Vec2 position, std::function<void()> then)
        : bw::ActionInterval(duration), end_(position), then_(std::move(then)) {}

    bw::Vec2 end_;
    std::function<void()> then_;
    bool moving_ = false;  // the move has started
    bool called_ = false;
    double moved_ = 0;  // seconds fed to the move
    bw::Vec2 delta_, startPosition_, previousPosition_;
};
