/*
 * Keeps a list of touch and key listeners and calls their handlers in order of priority or of
 * drawing. Each dispatch takes a sorted snapshot from ordered(), then asks deliverable() about a
 * listener just before its turn, so handlers may add, remove, hide or pause things midway. A
 * one-by-one listener that accepts a touch's beginning claims it, and later phases go by that
 * claim. Removal first marks a listener unregistered; purge() drops the entry at once, or when the
 * outermost dispatch ends. Drawing order and visibility come from the Director's running scene.
 */
#include "engine/EventDispatcher.h"

#include <algorithm>
#include <cassert>

#include "engine/Director.h"
#include "engine/Node.h"
#include "engine/Touch.h"

namespace bw {

// --- listeners -------------------------------------------------------------------------------

EventListenerTouchOneByOne* EventListenerTouchOneByOne::create() {
    // Autoreleased: the caller has to register or retain it before the pool drains, or it is gone.
    auto* l = new EventListenerTouchOneByOne();
    l->autorelease();
    return l;
}

EventListenerTouchOneByOne::~EventListenerTouchOneByOne() {
    for (Touch* t : claimed_) t->release();
}

bool EventListenerTouchOneByOne::claims(const Touch* t) const {
    return std::find(claimed_.begin(), claimed_.end(), t) != claimed_.end();
}

void EventListenerTouchOneByOne::claim(Touch* t) {
    if (claims(t)) return;
    t->retain();
    claimed_.push_back(t);
}

void EventListenerTouchOneByOne::unclaim(Touch* t) {
    auto it = std::find(claimed_.begin(), claimed_.end(), t);
    if (it == claimed_.end()) return;
    // Out of the list first, since the release may destroy the touch.
    claimed_.erase(it);
    t->release();
}

EventListenerTouchAllAtOnce* EventListenerTouchAllAtOnce::create() {
    auto* l = new EventListenerTouchAllAtOnce();
    l->autorelease();
    return l;
}

EventListenerKeyboard* EventListenerKeyboard::create() {
    auto* l = new EventListenerKeyboard();
    l->autorelease();
    return l;
}

// --- registration ----------------------------------------------------------------------------

EventDispatcher::~EventDispatcher() {
    removeAllEventListeners();
}

void EventDispatcher::addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node) {
    assert(listener && node && !listener->registered_);
    if (!listener || !node || listener->registered_) return;
    listener->registered_ = true;
    listener->node_ = node;
    // Registration order breaks ties in ordered(), so of two listeners on one node the earlier is
    // served first.
    listener->order_ = nextOrder_++;
    listeners_.emplace_back(listener);
    // A node that is not on stage yet gets its listeners once it enters.
    if (!node->isRunning()) paused_.insert(node);
}

void EventDispatcher::addEventListenerWithFixedPriority(EventListener* listener, int priority) {
    assert(listener && !listener->registered_);
    if (!listener || listener->registered_) return;
    listener->registered_ = true;
    listener->node_ = nullptr;
    listener->fixedPriority_ = priority;
    listener->order_ = nextOrder_++;
    listeners_.emplace_back(listener);
}

// Marks the listener without changing listeners_, so callers can loop over that list while calling
// it. The claims are cleared silently: a listener removed in the middle of a touch hears neither
// its end nor a cancellation. A second call does nothing.
void EventDispatcher::unregister(EventListener* listener) {
    if (!listener->registered_) return;
    listener->registered_ = false;
    listener->node_ = nullptr;
    if (listener->kind_ == EventListener::Kind::TouchOneByOne) {
        auto* one = static_cast<EventListenerTouchOneByOne*>(listener);
        for (Touch* t : one->claimed_) t->release();
        one->claimed_.clear();
    }
}

void EventDispatcher::removeEventListener(EventListener* listener) {
    if (!listener) return;
    unregister(listener);
    if (!dispatching_) purge();
}

void EventDispatcher::removeEventListenersForTarget(Node* node, bool recursive) {
    if (!node) return;
    for (std::size_t i = 0; i < listeners_.size(); ++i)
        if (listeners_[i]->node_ == node) unregister(listeners_[i].get());
    // The node's own loop is finished before the recursion, since a nested call may purge and
    // shift the list.
    if (recursive)
        for (Node* child : node->getChildren()) removeEventListenersForTarget(child, true);
    if (!dispatching_) purge();
}

void EventDispatcher::removeAllEventListeners() {
    for (auto& l : listeners_) unregister(l.get());
    if (!dispatching_) purge();
}

// Pausing is a flag on the node, not a count: two pauses are undone by one resume. It also covers
// listeners registered later. Without `recursive` the children's listeners stay active, unlike
// when the node is hidden.
void EventDispatcher::pauseEventListenersForTarget(Node* node, bool recursive) {
    if (!node) return;
    paused_.insert(node);
    if (recursive)
        for (Node* child : node->getChildren()) pauseEventListenersForTarget(child, true);
}

// A recursive resume also wakes children that were paused on their own earlier.
void EventDispatcher::resumeEventListenersForTarget(Node* node, bool recursive) {
    if (!node) return;
    paused_.erase(node);
    if (recursive)
        for (Node* child : node->getChildren()) resumeEventListenersForTarget(child, true);
}

// Both node_ and paused_ hold plain pointers. They must lose the node before its memory goes, or a
// later node at the same address would inherit the pause.
void EventDispatcher::forgetTarget(const Node* node) {
    paused_.erase(node);
    for (auto& l : listeners_)
        if (l->node_ == node) unregister(l.get());
    if (!dispatching_) purge();
}

void EventDispatcher::purge() {
    listeners_.erase(std::remove_if(listeners_.begin(), listeners_.end(),
                                    [](const RefPtr<EventListener>& l) { return !l->registered_; }),
                     listeners_.end());
}

std::size_t EventDispatcher::getListenerCount() const {
    // Unregistered entries can linger until the dispatch ends, hence a count rather than the
    // list's size.
    return static_cast<std::size_t>(
        std::count_if(listeners_.begin(), listeners_.end(),
                      [](const RefPtr<EventListener>& l) { return l->registered_; }));
}

// --- ordering --------------------------------------------------------------------------------

namespace {
// Drawing order of the listeners' nodes in the running scene, hidden ones included: visibility
// can change while a touch is being delivered, so it is checked per listener at the time of the
// call. Every node is walked (a touch comes every frame while a finger moves, over a scene of
// thousands of nodes), but only the few wanted ones are written down, and the walk stops once
// all of them are found.
struct DrawOrder {
    std::vector<const Node*> wanted;  // sorted
    std::vector<int> order;           // by wanted's index; -1 while not found
    std::size_t left = 0;
    int next = 0;

    // A binary search, so `wanted` has to be sorted. The result -1 stands both for a node not
    // asked for and for one not found in the scene.
    int of(const Node* node) const {
        const auto it = std::lower_bound(wanted.begin(), wanted.end(), node);
        return it != wanted.end() && *it == node ? order[it - wanted.begin()] : -1;
    }
};

// Numbers nodes as they are drawn: children with negative z, the node itself, then the other
// children. A root with children at z -1 and 0 gives 0 to the first child, 1 to the root and 2 to
// the second. The split at the first non-negative child relies on the children being sorted by z.
void collectDrawOrder(const Node* node, DrawOrder& d) {
    const auto& kids = node->getChildren();
    std::size_t i = 0;
    for (; i < kids.size() && kids[i]->getLocalZOrder() < 0 && d.left; ++i)
        collectDrawOrder(kids[i], d);
    if (!d.left) return;
    const int here = d.next++;
    const auto it = std::lower_bound(d.wanted.begin(), d.wanted.end(), node);
    if (it != d.wanted.end() && *it == node && d.order[it - d.wanted.begin()] < 0) {
        d.order[it - d.wanted.begin()] = here;
        --d.left;
    }
    for (; i < kids.size() && d.left; ++i) collectDrawOrder(kids[i], d);
}

// The node and all its ancestors are visible, and the topmost of them is the running scene.
bool shownOnStage(const Node* node) {
    const Scene* scene = Director::getInstance()->getRunningScene();
    for (; node; node = node->getParent()) {
        if (!node->isVisible()) return false;
        if (!node->getParent()) return node == scene;
    }
    return false;
}
}  // namespace

EventDispatcher::Snapshot EventDispatcher::ordered(EventListener::Kind kind) const {
    DrawOrder drawOrder;
    for (const auto& l : listeners_)
        if (l->registered_ && l->kind_ == kind && l->node_) drawOrder.wanted.push_back(l->node_);
    // Sorted for the binary searches, and without duplicates because `left` counts distinct nodes:
    // a node listed twice would be found once, and the walk would run on to the end of the scene.
    std::sort(drawOrder.wanted.begin(), drawOrder.wanted.end());
    drawOrder.wanted.erase(std::unique(drawOrder.wanted.begin(), drawOrder.wanted.end()),
                           drawOrder.wanted.end());
    drawOrder.order.assign(drawOrder.wanted.size(), -1);
    drawOrder.left = drawOrder.wanted.size();
    if (Scene* scene = Director::getInstance()->getRunningScene())
        if (drawOrder.left) collectDrawOrder(scene, drawOrder);

    struct Item {
        EventListener* listener;
        int band;  // 0: fixed negative, 1: scene graph, 2: fixed others, 3: nodes off stage
        long long key;
    };
    std::vector<Item> items;
    for (const auto& l : listeners_) {
        if (!l->registered_ || l->kind_ != kind) continue;
        if (l->node_) {
            // Off-stage listeners are listed only so that a touch they claimed can be finished.
            const int at = drawOrder.of(l->node_);
            if (at < 0)
                items.push_back({l.get(), 3, 0});
            else
                items.push_back({l.get(), 1, -static_cast<long long>(at)});
        } else {
            // Priority -5 lands in band 0, ahead of the nodes; 0 and 5 land in band 2, after the
            // nodes on stage, in that order.
            items.push_back({l.get(), l->fixedPriority_ < 0 ? 0 : 2, l->fixedPriority_});
        }
    }
    std::stable_sort(items.begin(), items.end(), [](const Item& a, const Item& b) {
        if (a.band != b.band) return a.band < b.band;
        if (a.key != b.key) return a.key < b.key;
        return a.listener->order_ < b.listener->order_;
    });
    Snapshot out;
    out.reserve(items.size());
    for (const auto& item : items) out.emplace_back(item.listener);
    return out;
}

// Asked right before a listener's turn, because an earlier handler may have changed any of these
// states. A listener with fixed priority has no node and needs only to be registered and enabled.
bool EventDispatcher::deliverable(const EventListener* l) const {
    if (!l->registered_ || !l->enabled_) return false;
    return !l->node_ || (!paused_.count(l->node_) && shownOnStage(l->node_));
}

// --- dispatch --------------------------------------------------------------------------------

void EventDispatcher::dispatchTouchEvent(TouchPhase phase, const std::vector<Touch*>& touches) {
    if (touches.empty()) return;
    ++dispatching_;
    // Both lists are fixed before any handler runs, so a listener added by a handler first hears a
    // later dispatch. Their references keep removed listeners alive until this one returns.
    const Snapshot oneByOne = ordered(EventListener::Kind::TouchOneByOne);
    const Snapshot allAtOnce = ordered(EventListener::Kind::TouchAllAtOnce);
    // The touches stay alive for the whole dispatch, whatever the handlers release.
    std::vector<RefPtr<Touch>> hold(touches.begin(), touches.end());
    EventTouch event(phase, touches);
    std::vector<Touch*> unswallowed;
    const bool finishing = phase == TouchPhase::Ended || phase == TouchPhase::Cancelled;

    for (Touch* touch : touches) {
        bool swallowed = false;
        for (const auto& base : oneByOne) {
            auto* l = static_cast<EventListenerTouchOneByOne*>(base.get());
            if (phase == TouchPhase::Began) {
                if (!deliverable(l)) continue;
                // Keeps the node alive through the handler, which may take it out of the scene.
                RefPtr<Node> node(l->node_);
                event.setCurrentTarget(l->node_);
                const bool claimed = l->onTouchBegan && l->onTouchBegan(touch, &event);
                // The handler may have removed its own listener; claiming now would hold a touch
                // after unregister() has cleared the claims. Such a touch is not swallowed and
                // goes on to the next listener.
                if (claimed && l->registered_) {
                    l->claim(touch);
                    swallowed = l->swallow_;
                }
                if (swallowed) break;
                continue;
            }
            // After the beginning, only listeners that claimed the touch count, whatever lies
            // under the finger now.
            if (!l->claims(touch)) continue;
            RefPtr<Node> node(l->node_);
            const bool swallow = l->swallow_;
            if (deliverable(l)) {
                event.setCurrentTarget(l->node_);
                if (phase == TouchPhase::Moved && l->onTouchMoved) l->onTouchMoved(touch, &event);
                if (phase == TouchPhase::Ended && l->onTouchEnded) l->onTouchEnded(touch, &event);
                if (phase == TouchPhase::Cancelled && l->onTouchCancelled)
                    l->onTouchCancelled(touch, &event);
                if (finishing) l->unclaim(touch);
            } else {
                // Its node was hidden, paused or taken off stage (or the listener disabled)
                // since the claim: the touch is over for this listener. Let go first, so the
                // cancellation is heard once whatever the handler does.
                l->unclaim(touch);
                if (l->onTouchCancelled) {
                    // A separate event, because the shared one carries the phase being dispatched,
                    // which may be Moved or Ended.
                    EventTouch cancel(TouchPhase::Cancelled, {touch});
                    cancel.setCurrentTarget(l->node_);
                    l->onTouchCancelled(touch, &cancel);
                }
            }
            // Also reached after a cancellation, so a swallowing listener still keeps this one
            // event from the all-at-once listeners.
            swallowed = swallowed || swallow;
            // Every listener holding a finished touch hears of it, swallowing or not.
            if (swallowed && !finishing) break;
        }
        if (!swallowed) unswallowed.push_back(touch);
    }

    // With touches 1 and 2 and only 1 swallowed, these listeners get one call with just 2; with
    // both swallowed, they get none.
    if (!unswallowed.empty()) {
        EventTouch rest(phase, unswallowed);
        for (const auto& base : allAtOnce) {
            auto* l = static_cast<EventListenerTouchAllAtOnce*>(base.get());
            if (!deliverable(l)) continue;
            RefPtr<Node> node(l->node_);
            rest.setCurrentTarget(l->node_);
            switch (phase) {
                case TouchPhase::Began:
                    if (l->onTouchesBegan) l->onTouchesBegan(unswallowed, &rest);
                    break;
                case TouchPhase::Moved:
                    if (l->onTouchesMoved) l->onTouchesMoved(unswallowed, &rest);
                    break;
                case TouchPhase::Ended:
                    if (l->onTouchesEnded) l->onTouchesEnded(unswallowed, &rest);
                    break;
                case TouchPhase::Cancelled:
                    if (l->onTouchesCancelled) l->onTouchesCancelled(unswallowed, &rest);
                    break;
            }
        }
    }
    // Handlers may dispatch again, so only the outermost level purges.
    if (--dispatching_ == 0) purge();
}

void EventDispatcher::dispatchKeyboardEvent(KeyCode key, bool pressed) {
    ++dispatching_;
    // Keys are not swallowed: each deliverable listener hears them, in snapshot order.
    const Snapshot keyboard = ordered(EventListener::Kind::Keyboard);
    EventKeyboard event(key, pressed);
    for (const auto& base : keyboard) {
        auto* l = static_cast<EventListenerKeyboard*>(base.get());
        if (!deliverable(l)) continue;
        RefPtr<Node> node(l->node_);
        event.setCurrentTarget(l->node_);
        if (pressed && l->onKeyPressed) l->onKeyPressed(key, &event);
        if (!pressed && l->onKeyReleased) l->onKeyReleased(key, &event);
    }
    if (--dispatching_ == 0) purge();
}

}  // namespace bw
