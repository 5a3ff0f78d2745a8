// TintPulse: a tint to one colour, then to another, then a call, as one action: the same, frame
// for frame, as a sequence of two TintTo and a CallFunc (each tint starts from the colour the
// node has when it starts, time a frame runs past a tint carries into the next step). Every hit
// flashes its element this way: one object a hit instead of four.
#pragma once

#include <functional>

#include "engine/Action.h"
#include "engine/Math.h"

class TintPulse : public bw::ActionInterval {
  public:
    static TintPulse* create(float firstSeconds, bw::Color3B first, float secondSeconds,
                             bw::Color3B second, std::function<void()> then);
    TintPulse* clone() const override;
    void startWithTarget(bw::Node* target) override;
    void step(float dt) override;
    bool isDone() const override { return stage_ >= 3; }

  private:
    TintPulse(float firstSeconds, bw::Color3B first, float secondSeconds, bw::Color3B second,
              std::function<void()> then);

    float seconds_[2];
    bw::Color3B to_[2];
    std::function<void()> then_;
    int stage_ = 0;  // 0, 1: the tints; 2: the call; 3: done
    bool stageStarted_ = false;
    double stageElapsed_ = 0;
    bw::Color3B from_;
};
