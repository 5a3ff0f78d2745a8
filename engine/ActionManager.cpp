#include "engine/ActionManager.h"

#include <algorithm>
#include <cassert>

#include "engine/Log.h"
#include "engine/Node.h"

namespace bw {

ActionManager::~ActionManager() = default;

void ActionManager::addAction(Action* action, Node* target, bool paused) {
    assert(action && target);
    if (!action || !target) return;
    if (action->getTarget()) {
        logMessage("ActionManager: an action runs on one node at a time; run a clone instead");
        assert(false && "action already running");
        return;
    }
    Registry::Entry& entry = registry_.entryFor(target);
    if (paused) registry_.pause(target);
    entry.items.push_back(Slot{RefPtr<Action>(action), false});
    action->startWithTarget(target);
}

void ActionManager::kill(Slot& slot, bool callStop) {
    if (slot.dead) return;
    slot.dead = true;
    if (callStop && slot.action->getTarget()) slot.action->stop();
}

// A stop() may call back into the manager and remove or add actions of any target, so the
// removals below find the entry again after each stop instead of holding it.

void ActionManager::removeAction(Action* action) {
    if (!action) return;
    Node* target = action->getOriginalTarget();
    Registry::Entry* entry = registry_.find(target);
    if (!entry) return;
    for (auto& slot : entry->items)
        if (!slot.dead && slot.action.get() == action) {
            kill(slot, true);
            break;
        }
    registry_.sweep(registry_.find(target));
}

void ActionManager::removeActionByTag(int tag, Node* target) {
    Registry::Entry* entry = registry_.find(target);
    if (!entry) return;
    for (auto& slot : entry->items)
        if (!slot.dead && slot.action->getTag() == tag) {
            kill(slot, true);
            break;
        }
    registry_.sweep(registry_.find(target));
}

void ActionManager::removeAllActionsByTag(int tag, Node* target) {
    for (std::size_t i = 0;; ++i) {
        Registry::Entry* entry = registry_.find(target);
        if (!entry || i >= entry->items.size()) break;
        Slot& slot = entry->items[i];
        if (!slot.dead && slot.action->getTag() == tag) kill(slot, true);
    }
    registry_.sweep(registry_.find(target));
}

void ActionManager::removeAllActionsFromTarget(Node* target) {
    // Index loop: a stop() may add actions to this same target.
    for (std::size_t i = 0;; ++i) {
        Registry::Entry* entry = registry_.find(target);
        if (!entry || i >= entry->items.size()) break;
        kill(entry->items[i], true);
    }
    registry_.sweep(registry_.find(target));
}

void ActionManager::removeAllActions() {
    for (std::size_t e = 0; e < registry_.size(); ++e) {
        Registry::Entry* entry = &registry_.at(e);
        for (std::size_t i = 0; i < entry->items.size(); ++i) kill(entry->items[i], true);
    }
    registry_.sweep();
}

Action* ActionManager::getActionByTag(int tag, const Node* target) const {
    Registry::Entry* entry = registry_.find(target);
    if (!entry) return nullptr;
    for (const auto& slot : entry->items)
        if (!slot.dead && slot.action->getTag() == tag) return slot.action.get();
    return nullptr;
}

std::size_t ActionManager::getNumberOfRunningActionsInTarget(const Node* target) const {
    Registry::Entry* entry = registry_.find(target);
    if (!entry) return 0;
    return static_cast<std::size_t>(std::count_if(entry->items.begin(), entry->items.end(),
                                                  [](const Slot& s) { return !s.dead; }));
}

void ActionManager::pauseTarget(const Node* target) {
    registry_.pause(target);
}

void ActionManager::resumeTarget(const Node* target) {
    registry_.resume(target);
}

bool ActionManager::isTargetPaused(const Node* target) const {
    return registry_.isPaused(target);
}

void ActionManager::forgetTarget(const Node* target) {
    registry_.forget(target);
}

void ActionManager::update(float dt) {
    assert(!registry_.isWalking() && "ActionManager::update is not re-entrant");
    const Registry::Walk walk(registry_);
    ++updates_;
    // Actions added during this pass (to any target) start stepping next frame.
    const std::size_t entryCount = registry_.size();
    for (std::size_t e = 0; e < std::min<std::size_t>(6, entryCount); ++e) {
        __builtin_prefetch(&registry_.at(e));
        if (e < 4) __builtin_prefetch(registry_.at(e).items.data());
    }
    for (std::size_t e = 0; e < entryCount; ++e) {
        // Entries, their slot lists and their actions lie all over the heap, and after an idle
        // spell none of them is in the cache: each is asked for a few steps before what it is
        // found through is read, so that the misses of several entries overlap instead of
        // one waiting on the next (an entry six ahead, the slots of the one four ahead, the
        // targets and actions of the one two ahead).
        if (e + 6 < entryCount) __builtin_prefetch(&registry_.at(e + 6));
        if (e + 4 < entryCount) __builtin_prefetch(registry_.at(e + 4).items.data());
        if (e + 2 < entryCount) {
            const Registry::Entry& next = registry_.at(e + 2);
            if (next.target) next.target->prefetch();
            for (const Slot& slot : next.items) __builtin_prefetch(slot.action.get());
        }
        Registry::Entry* entry = &registry_.at(e);
        if (!entry->target || entry->paused) continue;
        RefPtr<Node> hold(entry->target);
        const std::size_t slotCount = entry->items.size();
        for (std::size_t i = 0; i < slotCount; ++i) {
            if (!entry->target || entry->paused) break;
            // Copy the pointer: the step may add slots and move the vector. The action lives
            // through its step: during a walk a removal only marks its slot dead.
            Action* action = entry->items[i].action.get();
            if (entry->items[i].dead) continue;
            action->step(dt);
            if (entry->items[i].dead) continue;
            if (action->isDone()) {
                kill(entry->items[i], true);
                registry_.sweep(entry);  // noted now, swept when the pass ends
            }
        }
    }
}

}  // namespace bw
