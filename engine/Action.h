// The action bases. An action runs on one target node at a time; the ActionManager steps it
// every frame until it is done.
// Owns: the life of one action run (start on a target, step, update, stop), tags, clone.
// Does not own: the target (the manager holds it during a step) or the frame loop.
//
// Custom timed actions derive from ActionInterval and override startWithTarget (call the base
// first), update(t) with t in [0, 1], stop (call the base last) and clone.
#pragma once

#include "engine/Ref.h"

namespace bw {

class Node;

class Action : public Ref {
  public:
    static constexpr int kInvalidTag = -1;

    // A fresh, autoreleased copy that has not started; the tag is not copied.
    virtual Action* clone() const = 0;

    virtual void startWithTarget(Node* target);
    // Ends the run; the target is forgotten. Called when the action is done or removed.
    virtual void stop();
    // Advances by dt seconds of frame time.
    virtual void step(float dt) = 0;
    // Sets the state for progress t in [0, 1] (interval actions), or performs the instant.
    virtual void update(float t);
    virtual bool isDone() const = 0;

    Node* getTarget() const { return target_; }
    Node* getOriginalTarget() const { return originalTarget_; }
    int getTag() const { return tag_; }
    void setTag(int tag) { tag_ = tag; }

  protected:
    Action() = default;

    Node* target_ = nullptr;
    Node* originalTarget_ = nullptr;
    int tag_ = kInvalidTag;
};

// An action with a known duration: a sequence can chain it and carry leftover time.
class FiniteTimeAction : public Action {
  public:
    float getDuration() const { return duration_; }
    // Seconds of frame time fed to this run so far.
    double getElapsed() const { return elapsed_; }
    // Time fed past the end of the run; a sequence hands it to its next step.
    double leftover() const;
    FiniteTimeAction* clone() const override = 0;
    void startWithTarget(Node* target) override;

  protected:
    explicit FiniteTimeAction(float duration) : duration_(duration < 0 ? 0 : duration) {}

    float duration_ = 0;
    double elapsed_ = 0;
};

class ActionInterval : public FiniteTimeAction {
  public:
    ActionInterval* clone() const override = 0;
    void step(float dt) override;
    bool isDone() const override;

  protected:
    explicit ActionInterval(float duration) : FiniteTimeAction(duration) {}
};

class ActionInstant : public FiniteTimeAction {
  public:
    ActionInstant* clone() const override = 0;
    void startWithTarget(Node* target) override;
    void step(float dt) override;
    bool isDone() const override { return done_; }

  protected:
    ActionInstant() : FiniteTimeAction(0) {}

  private:
    bool done_ = false;
};

namespace detail {
// Sums of float frame times land a hair either side of a round duration; within this many
// seconds counts as reached.
inline constexpr double kActionTimeEpsilon = 1e-6;

template <class T>
T* autoreleased(T* object) {
    object->autorelease();
    return object;
}
}  // namespace detail

}  // namespace bw
