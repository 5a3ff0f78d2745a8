#include "engine/Scheduler.h"

#include <algorithm>
#include <cassert>

namespace bw {
namespace {
// Frame times arrive as floats (1/60 s is 0.016666668): sums of them land a hair either side
// of a round interval. Treat anything within a microsecond as reached.
constexpr double kTimeEpsilon = 1e-6;
}  // namespace

Scheduler::~Scheduler() = default;

Scheduler::Timer* Scheduler::findTimer(const Ref* target, const std::string& key) const {
    const Registry::Entry* entry = registry_.find(target);
    if (!entry) return nullptr;
    for (const auto& timer : entry->items)
        if (!timer->dead && timer->key == key) return timer.get();
    return nullptr;
}

void Scheduler::schedule(Ref* target, const std::string& key, SchedulerCallback callback,
                         TimerDesc desc) {
    assert(target && callback);
    if (!target || !callback) return;
    if (Timer* existing = findTimer(target, key)) {
        existing->callback = std::move(callback);
        existing->desc = desc;
        return;
    }
    auto timer = std::make_unique<Timer>();
    timer->key = key;
    timer->callback = std::move(callback);
    timer->desc = desc;
    registry_.entryFor(target).items.push_back(std::move(timer));
}

void Scheduler::unschedule(Ref* target, const std::string& key) {
    if (Timer* timer = findTimer(target, key)) {
        timer->dead = true;
        registry_.sweep(registry_.find(target));
    }
}

void Scheduler::unscheduleAllForTarget(Ref* target) {
    Registry::Entry* entry = registry_.find(target);
    if (!entry) return;
    for (auto& timer : entry->items) timer->dead = true;
    registry_.sweep(entry);
}

void Scheduler::unscheduleAll() {
    for (std::size_t e = 0; e < registry_.size(); ++e)
        for (auto& timer : registry_.at(e).items) timer->dead = true;
    registry_.sweep();
}

bool Scheduler::isScheduled(const Ref* target, const std::string& key) const {
    return findTimer(target, key) != nullptr;
}

void Scheduler::pauseTarget(const Ref* target) {
    registry_.pause(target);
}

void Scheduler::resumeTarget(const Ref* target) {
    registry_.resume(target);
}

bool Scheduler::isTargetPaused(const Ref* target) const {
    return registry_.isPaused(target);
}

void Scheduler::forgetTarget(const Ref* target) {
    registry_.forget(target);
}

void Scheduler::update(float dt) {
    assert(!registry_.isWalking() && "Scheduler::update is not re-entrant");
    const Registry::Walk walk(registry_);
    // Entries and timers added during this pass sit past these counts and wait a frame.
    const std::size_t entryCount = registry_.size();
    for (std::size_t e = 0; e < std::min<std::size_t>(6, entryCount); ++e)
        __builtin_prefetch(&registry_.at(e));
    for (std::size_t e = 0; e < entryCount; ++e) {
        // As in the ActionManager's pass: entries, their timer lists, the timers and their
        // targets lie all over the heap, each asked for a few entries before it is read.
        if (e + 6 < entryCount) __builtin_prefetch(&registry_.at(e + 6));
        if (e + 4 < entryCount) __builtin_prefetch(registry_.at(e + 4).items.data());
        if (e + 2 < entryCount) {
            const Registry::Entry& next = registry_.at(e + 2);
            __builtin_prefetch(next.target);
            for (const auto& timer : next.items) {
                __builtin_prefetch(timer.get());
                __builtin_prefetch(reinterpret_cast<const char*>(timer.get()) + 64);
            }
        }
        Registry::Entry* entry = &registry_.at(e);
        if (!entry->target || entry->paused) continue;
        const std::size_t timerCount = entry->items.size();
        for (std::size_t t = 0; t < timerCount; ++t) {
            Timer* timer = entry->items[t].get();
            // The target may have been destroyed or paused by an earlier callback.
            if (timer->dead || !entry->target || entry->paused) continue;
            timer->accumulated += dt;
            timer->sinceCall += dt;
            bool fire = false;
            if (!timer->delayDone && timer->desc.delay > 0) {
                if (timer->accumulated + kTimeEpsilon >= timer->desc.delay) {
                    timer->delayDone = true;
                    // The overshoot belongs to the first interval, as between two calls.
                    timer->accumulated =
                        std::clamp(timer->accumulated - timer->desc.delay, 0.0,
                                   static_cast<double>(std::max(timer->desc.interval, 0.0f)));
                    fire = true;
                }
            } else if (timer->desc.interval <= 0) {
                timer->delayDone = true;
                fire = true;
            } else if (timer->accumulated + kTimeEpsilon >= timer->desc.interval) {
                timer->delayDone = true;
                // Keep the overshoot so the average rate is exact, but never let a long frame
                // owe a burst of calls.
                timer->accumulated = std::clamp(timer->accumulated - timer->desc.interval, 0.0,
                                                static_cast<double>(timer->desc.interval));
                fire = true;
            }
            if (!fire) continue;
            const float elapsed = static_cast<float>(timer->sinceCall);
            timer->sinceCall = 0;
            ++timer->calls;
            if (timer->desc.times > 0 && timer->calls >= timer->desc.times) {
                timer->dead = true;
                registry_.sweep(entry);  // noted now, swept when the pass ends
            }
            // Hold the target and a copy of the callback: the call may unschedule itself or
            // remove its node.
            RefPtr<Ref> hold(entry->target);
            SchedulerCallback callback = timer->callback;
            callback(elapsed);
        }
    }
}

std::vector<std::string> Scheduler::keysForTarget(const Ref* target) const {
    std::vector<std::string> keys;
    const Registry::Entry* entry = registry_.find(target);
    if (!entry) return keys;
    for (const auto& timer : entry->items)
        if (!timer->dead) keys.push_back(timer->key);
    return keys;
}

}  // namespace bw
