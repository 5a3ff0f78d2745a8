// Easing wrappers: they drive an inner timed action through a curve of its progress.
#pragma once

#include "engine/Action.h"

namespace bw {

class ActionEase : public ActionInterval {
  public:
    void startWithTarget(Node* target) override;
    void stop() override;
    ActionInterval* getInnerAction() const { return inner_.get(); }

  protected:
    explicit ActionEase(ActionInterval* inner);
    RefPtr<ActionInterval> inner_;
};

// Progress t^rate: slow start, fast finish.
class EaseIn : public ActionEase {
  public:
    static EaseIn* create(ActionInterval* inner, float rate);
    EaseIn* clone() const override;
    void update(float t) override;

  private:
    EaseIn(ActionInterval* inner, float rate) : ActionEase(inner), rate_(rate) {}
    float rate_;
};

// Pulls back a little before moving forward (overshoot 1.70158).
class EaseBackIn : public ActionEase {
  public:
    static EaseBackIn* create(ActionInterval* inner);
    EaseBackIn* clone() const override;
    void update(float t) override;

  private:
    explicit EaseBackIn(ActionInterval* inner) : ActionEase(inner) {}
};

}  // namespace bw
