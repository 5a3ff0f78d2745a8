// Instant actions: done in the frame they are reached.
#pragma once

#include <functional>

#include "engine/Action.h"
#include "engine/Math.h"

namespace bw {

class CallFunc : public ActionInstant {
  public:
    static CallFunc* create(std::function<void()> function);
    CallFunc* clone() const override;
    void update(float t) override;

  private:
    explicit CallFunc(std::function<void()> f) : function_(std::move(f)) {}
    std::function<void()> function_;
};

// Calls with the node the action runs on.
class CallFuncN : public ActionInstant {
  public:
    static CallFuncN* create(std::function<void(Node*)> function);
    CallFuncN* clone() const override;
    void update(float t) override;

  private:
    explicit CallFuncN(std::function<void(Node*)> f) : function_(std::move(f)) {}
    std::function<void(Node*)> function_;
};

class Show : public ActionInstant {
  public:
    static Show* create();
    Show* clone() const override;
    void update(float t) override;

  private:
    Show() = default;
};

class Hide : public ActionInstant {
  public:
    static Hide* create();
    Hide* clone() const override;
    void update(float t) override;

  private:
    Hide() = default;
};

// Removes the target from its parent; with cleanup its actions and callbacks stop as well.
class RemoveSelf : public ActionInstant {
  public:
    static RemoveSelf* create(bool cleanup = true);
    RemoveSelf* clone() const override;
    void update(float t) override;

  private:
    explicit RemoveSelf(bool cleanup) : cleanup_(cleanup) {}
    bool cleanup_;
};

class Place : public ActionInstant {
  public:
    static Place* create(Vec2 position);
    Place* clone() const override;
    void update(float t) override;

  private:
    explicit Place(Vec2 p) : position_(p) {}
    Vec2 position_;
};

}  // namespace bw
