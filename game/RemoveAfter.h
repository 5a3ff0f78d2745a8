// RemoveAfter: removes its target from its parent (with cleanup) once `duration` seconds have
// passed, fading it out on the way when asked: the same, frame for frame, as a sequence of a
// FadeOut (or a DelayTime) and a RemoveSelf, in one object instead of three. Effects that go by
// themselves (bolts, the blast areas of explosions, highlights) keep hundreds of these running.
#pragma once

#include <cstdint>

#include "engine/Action.h"

class RemoveAfter : public bw::ActionInterval {
  public:
    static RemoveAfter* create(float duration, bool fadeOut);
    RemoveAfter* clone() const override;
    void startWithTarget(bw::Node* target) override;
    void step(float dt) override;
    bool isDone() const override { return removed_; }

  private:
    RemoveAfter(float duration, bool fadeOut) : bw::ActionInterval(duration), fade_(fadeOut) {}

    bool fade_;
    bool started_ = false;  // the wait (or fade) has had its first step
    bool removed_ = false;
    double waited_ = 0;
    std::uint8_t from_ = 255;  // the opacity the fade starts from
};
