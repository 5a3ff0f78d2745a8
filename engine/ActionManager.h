// Runs every action of every target once a frame, before the scheduled callbacks.
// Owns: the running actions (retained) per target, targets in the order they got their first
// action, and per-target pausing. Does not own the targets: each is retained only while its
// actions are stepped, so an action may remove its own node safely.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/Action.h"
#include "engine/TargetRegistry.h"

namespace bw {

class Node;

class ActionManager {
  public:
    ActionManager() = default;
    ~ActionManager();
    ActionManager(const ActionManager&) = delete;
    ActionManager& operator=(const ActionManager&) = delete;

    // Starts the action on the target. An action already running somewhere is refused (one
    // instance runs on one node at a time: run a clone instead).
    void addAction(Action* action, Node* target, bool paused);
    // Removing stops the action (its stop() runs) and releases it.
    void removeAction(Action* action);
    void removeActionByTag(int tag, Node* target);
    void removeAllActionsByTag(int tag, Node* target);
    void removeAllActionsFromTarget(Node* target);
    void removeAllActions();
    Action* getActionByTag(int tag, const Node* target) const;
    std::size_t getNumberOfRunningActionsInTarget(const Node* target) const;
    // Running actions over all targets (one pass over the registry; leak checks use it).
    std::size_t getRunningActionCount() const { return registry_.liveItemCount(); }

    void pauseTarget(const Node* target);
    void resumeTarget(const Node* target);
    bool isTargetPaused(const Node* target) const;
    // Drops a target that is being destroyed, without calling back into it.
    void forgetTarget(const Node* target);

    void update(float dt);
    // Passes of update() begun so far: an action added now is first stepped in pass
    // getUpdateCount() + 1, whether or not a pass is under way.
    std::uint64_t getUpdateCount() const { return updates_; }

  private:
    struct Slot {
        RefPtr<Action> action;
        bool dead = false;
    };
    using Registry = TargetRegistry<Node, Slot>;

    void kill(Slot& slot, bool callStop);

    Registry registry_;
    std::uint64_t updates_ = 0;
};

}  // namespace bw
