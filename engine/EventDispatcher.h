// Delivers touches and keys to the registered listeners.
// Owns: the listeners (retained), their order, per-node pausing of listeners, and the claims of
// one-by-one touch listeners. Does not own the nodes: a listener for a node that is not in the
// running scene, is hidden (or under a hidden parent) or is paused gets no new touch. These
// states are checked for each listener as the touch reaches it, so a handler that hides or
// pauses a node keeps the same touch from that node's listeners.
//
// A claimed touch is always finished: the listener hears its end or its cancellation once. If
// its node is hidden, paused or off stage (or the listener disabled) when the touch next moves
// or ends, the listener is cancelled then and lets the touch go.
//
// Touch order: one-by-one listeners first, front-most node first (the reverse of drawing
// order), each touch separately; then all-at-once listeners, front-most first, with the touches
// nobody swallowed.
#pragma once

#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/EventListener.h"

namespace bw {

class Node;
class Touch;

class EventDispatcher {
  public:
    EventDispatcher() = default;
    ~EventDispatcher();
    EventDispatcher(const EventDispatcher&) = delete;
    EventDispatcher& operator=(const EventDispatcher&) = delete;

    // Registers for a node; a listener can be registered once.
    void addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node);
    // Lower priorities are served first; negative ones before every node, the rest after.
    void addEventListenerWithFixedPriority(EventListener* listener, int priority);
    void removeEventListener(EventListener* listener);
    void removeEventListenersForTarget(Node* node, bool recursive = false);
    void removeAllEventListeners();

    void pauseEventListenersForTarget(Node* node, bool recursive = false);
    void resumeEventListenersForTarget(Node* node, bool recursive = false);
    bool isTargetPaused(const Node* node) const { return paused_.count(node) > 0; }
    // Drops a node that is being destroyed.
    void forgetTarget(const Node* node);

    void dispatchTouchEvent(TouchPhase phase, const std::vector<Touch*>& touches);
    void dispatchKeyboardEvent(KeyCode key, bool pressed);

    std::size_t getListenerCount() const;

  private:
    using Snapshot = std::vector<RefPtr<EventListener>>;
    Snapshot ordered(EventListener::Kind kind) const;
    bool deliverable(const EventListener* listener) const;
    void unregister(EventListener* listener);
    void purge();

    std::vector<RefPtr<EventListener>> listeners_;
    std::unordered_set<const Node*> paused_;
    unsigned long long nextOrder_ = 1;
    int dispatching_ = 0;
};

}  // namespace bw
