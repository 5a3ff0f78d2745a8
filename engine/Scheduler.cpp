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
    auto it = byTarget_.find(target);
    if (it == byTarget_.end()) return nullptr;
    for (const auto& timer : it->second->timers)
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
    Entry*& entry = byTarget_[target];
    if (!entry) {
        entries_.push_back(std::make_unique<Entry>());
        entry = entries_.back().get();
        entry->target = target;
    }
    auto timer = std::make_unique<Timer>();
    timer->key = key;
    timer->callback = std::move(callback);
    timer->desc = desc;
    entry->timers.push_back(std::move(timer));
}

void Scheduler::unschedule(Ref* target, const std::string& key) {
    if (Timer* timer = findTimer(target, key)) {
        timer->dead = true;
        if (!updating_) purge();
    }
}

void Scheduler::unscheduleAllForTarget(Ref* target) {
    auto it = byTarget_.find(target);
    if (it == byTarget_.end()) return;
    for (auto& timer : it->second->timers) timer->dead = true;
    if (!updating_) purge();
}

void Scheduler::unscheduleAll() {
    for (auto& entry : entries_)
        for (auto& timer : entry->timers) timer->dead = true;
    if (!updating_) purge();
}

bool Scheduler::isScheduled(const Ref* target, const std::string& key) const {
    return findTimer(target, key) != nullptr;
}

void Scheduler::pauseTarget(const Ref* target) {
    paused_.insert(target);
}

void Scheduler::resumeTarget(const Ref* target) {
    paused_.erase(target);
}

bool Scheduler::isTargetPaused(const Ref* target) const {
    return paused_.count(target) > 0;
}

void Scheduler::forgetTarget(const Ref* target) {
    paused_.erase(target);
    auto it = byTarget_.find(target);
    if (it == byTarget_.end()) return;
    for (auto& timer : it->second->timers) timer->dead = true;
    // The entry must not keep a pointer to a destroyed target, even while an update is running.
    it->second->target = nullptr;
    byTarget_.erase(it);
    if (!updating_) purge();
}

void Scheduler::purge() {
    for (auto& entry : entries_) {
        auto& timers = entry->timers;
        timers.erase(std::remove_if(timers.begin(), timers.end(),
                                    [](const auto& timer) { return timer->dead; }),
                     timers.end());
    }
    auto emptyEntry = [this](const std::unique_ptr<Entry>& entry) {
        if (entry->target && !entry->timers.empty()) return false;
        if (entry->target) byTarget_.erase(entry->target);
        return true;
    };
    entries_.erase(std::remove_if(entries_.begin(), entries_.end(), emptyEntry), entries_.end());
}

void Scheduler::update(float dt) {
    assert(!updating_ && "Scheduler::update is not re-entrant");
    updating_ = true;
    // Entries and timers added during this pass sit past these counts and wait a frame.
    const std::size_t entryCount = entries_.size();
    for (std::size_t e = 0; e < entryCount; ++e) {
        Entry* entry = entries_[e].get();
        if (!entry->target || paused_.count(entry->target)) continue;
        const std::size_t timerCount = entry->timers.size();
        for (std::size_t t = 0; t < timerCount; ++t) {
            Timer* timer = entry->timers[t].get();
            // The target may have been destroyed or paused by an earlier callback.
            if (timer->dead || !entry->target || paused_.count(entry->target)) continue;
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
            if (timer->desc.times > 0 && timer->calls >= timer->desc.times) timer->dead = true;
            // Hold the target and a copy of the callback: the call may unschedule itself or
            // remove its node.
            RefPtr<Ref> hold(entry->target);
            SchedulerCallback callback = timer->callback;
            callback(elapsed);
        }
    }
    updating_ = false;
    purge();
}

std::vector<std::string> Scheduler::keysForTarget(const Ref* target) const {
    std::vector<std::string> keys;
    auto it = byTarget_.find(target);
    if (it == byTarget_.end()) return keys;
    for (const auto& timer : it->second->timers)
        if (!timer->dead) keys.push_back(timer->key);
    return keys;
}

}  // namespace bw
