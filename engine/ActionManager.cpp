#include "engine/ActionManager.h"

#include <algorithm>
#include <cassert>

#include "engine/Log.h"
#include "engine/Node.h"

namespace bw {

ActionManager::~ActionManager() = default;

ActionManager::Entry* ActionManager::find(const Node* target) const {
    auto it = byTarget_.find(target);
    return it == byTarget_.end() ? nullptr : it->second;
}

void ActionManager::addAction(Action* action, Node* target, bool paused) {
    assert(action && target);
    if (!action || !target) return;
    if (action->getTarget()) {
        logMessage("ActionManager: an action runs on one node at a time; run a clone instead");
        assert(false && "action already running");
        return;
    }
    Entry*& entry = byTarget_[target];
    if (!entry) {
        entries_.push_back(std::make_unique<Entry>());
        entry = entries_.back().get();
        entry->target = target;
    }
    if (paused) paused_.insert(target);
    entry->slots.push_back(Slot{RefPtr<Action>(action), false});
    action->startWithTarget(target);
}

void ActionManager::kill(Slot& slot, bool callStop) {
    if (slot.dead) return;
    slot.dead = true;
    if (callStop && slot.action->getTarget()) slot.action->stop();
}

void ActionManager::removeAction(Action* action) {
    if (!action) return;
    Entry* entry = find(action->getOriginalTarget());
    if (!entry) return;
    for (auto& slot : entry->slots)
        if (!slot.dead && slot.action.get() == action) {
            kill(slot, true);
            break;
        }
    if (!updating_) purge();
}

void ActionManager::removeActionByTag(int tag, Node* target) {
    Entry* entry = find(target);
    if (!entry) return;
    for (auto& slot : entry->slots)
        if (!slot.dead && slot.action->getTag() == tag) {
            kill(slot, true);
            break;
        }
    if (!updating_) purge();
}

void ActionManager::removeAllActionsByTag(int tag, Node* target) {
    Entry* entry = find(target);
    if (!entry) return;
    for (auto& slot : entry->slots)
        if (!slot.dead && slot.action->getTag() == tag) kill(slot, true);
    if (!updating_) purge();
}

void ActionManager::removeAllActionsFromTarget(Node* target) {
    Entry* entry = find(target);
    if (!entry) return;
    // Index loop: a stop() may add actions to this same target.
    for (std::size_t i = 0; i < entry->slots.size(); ++i) kill(entry->slots[i], true);
    if (!updating_) purge();
}

void ActionManager::removeAllActions() {
    for (std::size_t e = 0; e < entries_.size(); ++e) {
        Entry* entry = entries_[e].get();
        for (std::size_t i = 0; i < entry->slots.size(); ++i) kill(entry->slots[i], true);
    }
    if (!updating_) purge();
}

Action* ActionManager::getActionByTag(int tag, const Node* target) const {
    Entry* entry = find(target);
    if (!entry) return nullptr;
    for (const auto& slot : entry->slots)
        if (!slot.dead && slot.action->getTag() == tag) return slot.action.get();
    return nullptr;
}

std::size_t ActionManager::getNumberOfRunningActionsInTarget(const Node* target) const {
    Entry* entry = find(target);
    if (!entry) return 0;
    return static_cast<std::size_t>(std::count_if(entry->slots.begin(), entry->slots.end(),
                                                  [](const Slot& s) { return !s.dead; }));
}

void ActionManager::pauseTarget(const Node* target) {
    paused_.insert(target);
}

void ActionManager::resumeTarget(const Node* target) {
    paused_.erase(target);
}

bool ActionManager::isTargetPaused(const Node* target) const {
    return paused_.count(target) > 0;
}

void ActionManager::forgetTarget(const Node* target) {
    paused_.erase(target);
    auto it = byTarget_.find(target);
    if (it == byTarget_.end()) return;
    for (auto& slot : it->second->slots) slot.dead = true;
    it->second->target = nullptr;
    byTarget_.erase(it);
    if (!updating_) purge();
}

void ActionManager::purge() {
    for (auto& entry : entries_) {
        auto& slots = entry->slots;
        slots.erase(
            std::remove_if(slots.begin(), slots.end(), [](const Slot& s) { return s.dead; }),
            slots.end());
    }
    auto emptyEntry = [this](const std::unique_ptr<Entry>& entry) {
        if (entry->target && !entry->slots.empty()) return false;
        if (entry->target) byTarget_.erase(entry->target);
        return true;
    };
    entries_.erase(std::remove_if(entries_.begin(), entries_.end(), emptyEntry), entries_.end());
}

void ActionManager::update(float dt) {
    assert(!updating_ && "ActionManager::update is not re-entrant");
    updating_ = true;
    // Actions added during this pass (to any target) start stepping next frame.
    const std::size_t entryCount = entries_.size();
    for (std::size_t e = 0; e < entryCount; ++e) {
        Entry* entry = entries_[e].get();
        if (!entry->target || paused_.count(entry->target)) continue;
        RefPtr<Node> hold(entry->target);
        const std::size_t slotCount = entry->slots.size();
        for (std::size_t i = 0; i < slotCount; ++i) {
            if (!entry->target || paused_.count(entry->target)) break;
            // Copy the pointer: the step may add slots and move the vector.
            RefPtr<Action> action = entry->slots[i].action;
            if (entry->slots[i].dead) continue;
            action->step(dt);
            if (entry->slots[i].dead) continue;
            if (action->isDone()) kill(entry->slots[i], true);
        }
    }
    updating_ = false;
    purge();
}

}  // namespace bw
