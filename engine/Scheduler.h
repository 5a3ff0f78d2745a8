// The per-frame callback scheduler.
// Owns: keyed callbacks per target (every frame, every interval, once after a delay), the order
// they run in, and per-target pausing. Does not own: actions (ActionManager runs them first in
// the frame) or the targets themselves (only retained for the length of a call).
//
// Order: targets in the order they were first scheduled, each target's callbacks in the order
// they were scheduled. A callback scheduled during an update runs from the next frame on.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/Ref.h"
#include "engine/TargetRegistry.h"

namespace bw {

// The argument is the seconds since the previous call (the frame time for per-frame callbacks).
using SchedulerCallback = std::function<void(float dt)>;

struct TimerDesc {
    float interval = 0;  // seconds between calls; 0 = every frame
    unsigned times = 0;  // how many calls in all; 0 = until unscheduled
    float delay = 0;     // seconds before the first call
};

class Scheduler {
  public:
    Scheduler() = default;
    ~Scheduler();
    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;

    // Scheduling a key the target already has replaces its callback and timing in place.
    void schedule(Ref* target, const std::string& key, SchedulerCallback callback,
                  TimerDesc desc = {});
    void unschedule(Ref* target, const std::string& key);
    void unscheduleAllForTarget(Ref* target);
    void unscheduleAll();
    bool isScheduled(const Ref* target, const std::string& key) const;

    // A paused target keeps its callbacks but runs none of them.
    void pauseTarget(const Ref* target);
    void resumeTarget(const Ref* target);
    bool isTargetPaused(const Ref* target) const;
    // Drops every trace of a target that is being destroyed.
    void forgetTarget(const Ref* target);

    // Runs one frame of callbacks.
    void update(float dt);

    // Keys of a target's live callbacks, in run order (for tests and debugging).
    std::vector<std::string> keysForTarget(const Ref* target) const;
    // Live callbacks over all targets (one pass over the registry; leak checks use it).
    std::size_t getTimerCount() const { return registry_.liveItemCount(); }

  private:
    struct Timer {
        std::string key;
        SchedulerCallback callback;
        TimerDesc desc;
        double accumulated = 0;  // toward the next call (the delay first, then the interval)
        double sinceCall = 0;    // reported to the callback
        unsigned calls = 0;
        bool delayDone = false;
        bool dead = false;
    };
    using Registry = TargetRegistry<Ref, std::unique_ptr<Timer>>;

    Timer* findTimer(const Ref* target, const std::string& key) const;

    Registry registry_;
};

}  // namespace bw
