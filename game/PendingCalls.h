// PendingCalls: calls of one function, each a wait after it was asked for, in one action: the
// same, frame for frame, as a DelayedCall of that wait for every call, started on the same node
// in the order they were asked for. A hit asks for a new shape half a second later, and hits
// come faster than that, so a busy field keeps hundreds of these waits going: one object a node
// instead of one a wait. The action is done, and leaves its node, once no call is waiting.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "engine/Action.h"

class PendingCalls : public bw::ActionInterval {
  public:
    static PendingCalls* create(std::function<void()> call);
    PendingCalls* clone() const override;
    // One more call, `wait` seconds from now, as a DelayedCall started on the node now.
    void add(float wait);
    std::size_t waiting() const { return waits_.size(); }

    void step(float dt) override;
    bool isDone() const override { return waits_.empty(); }

  private:
    explicit PendingCalls(std::function<void()> call)
        : bw::ActionInterval(0), call_(std::move(call)) {}

    struct Wait {
        double elapsed = 0;
        float seconds = 0;
        bool called = false;
    };
    std::function<void()> call_;
    std::vector<Wait> waits_;  // in the order asked for
};
