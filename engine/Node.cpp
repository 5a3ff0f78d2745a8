#include "engine/Node.h"

#include <algorithm>
#include <cassert>
#include <cstdint>
#include <utility>

#include "engine/Action.h"
#include "engine/ActionManager.h"
#include "engine/Director.h"
#include "engine/EventDispatcher.h"
#include "engine/Renderer.h"
#include "engine/Sprite.h"
#include "engine/Touch.h"

namespace bw {
namespace {
std::uint64_t gNextArrival = 1;
// How many visits are on the stack: removal inside one defers the release.
int gVisiting = 0;

Scheduler& scheduler() {
    return Director::getInstance()->getScheduler();
}
ActionManager& actions() {
    return Director::getInstance()->getActionManager();
}
EventDispatcher& dispatcher() {
    return Director::getInstance()->getEventDispatcher();
}
}  // namespace

Node* Node::create() {
    Node* node = new Node();
    node->autorelease();
    return node;
}

Node::Node() = default;

Node::~Node() {
    compactChildren();
    for (Node* child : children_) {
        child->parent_ = nullptr;
        child->release();
    }
    children_.clear();
    // Nothing may keep calling into a destroyed node.
    Director* director = Director::getInstance();
    director->getScheduler().forgetTarget(this);
    director->getActionManager().forgetTarget(this);
    director->getEventDispatcher().forgetTarget(this);
}

// --- colour and opacity ----------------------------------------------------------------------

void Node::setColor(const Color3B& color) {
    realColor_ = color;
    const Color3B parentColor = parent_ && parent_->isCascadeColorEnabled()
                                    ? parent_->getDisplayedColor()
                                    : Color3B::kWhite;
    updateDisplayedColor(parentColor);
}

void Node::updateDisplayedColor(const Color3B& parent) {
    displayedColor_ = Color3B(static_cast<std::uint8_t>(realColor_.r * parent.r / 255),
                              static_cast<std::uint8_t>(realColor_.g * parent.g / 255),
                              static_cast<std::uint8_t>(realColor_.b * parent.b / 255));
    const Color3B passOn = cascadeColor_ ? displayedColor_ : Color3B::kWhite;
    for (Node* child : getChildren()) child->updateDisplayedColor(passOn);
}

void Node::setOpacity(std::uint8_t opacity) {
    realOpacity_ = opacity;
    const std::uint8_t parentOpacity =
        parent_ && parent_->isCascadeOpacityEnabled() ? parent_->getDisplayedOpacity() : 255;
    updateDisplayedOpacity(parentOpacity);
}

void Node::updateDisplayedOpacity(std::uint8_t parent) {
    displayedOpacity_ = static_cast<std::uint8_t>(realOpacity_ * parent / 255);
    const std::uint8_t passOn = cascadeOpacity_ ? displayedOpacity_ : 255;
    for (Node* child : getChildren()) child->updateDisplayedOpacity(passOn);
}

void Node::setCascadeColorEnabled(bool enabled) {
    if (cascadeColor_ == enabled) return;
    cascadeColor_ = enabled;
    const Color3B passOn = cascadeColor_ ? displayedColor_ : Color3B::kWhite;
    for (Node* child : getChildren()) child->updateDisplayedColor(passOn);
}

void Node::setCascadeOpacityEnabled(bool enabled) {
    if (cascadeOpacity_ == enabled) return;
    cascadeOpacity_ = enabled;
    const std::uint8_t passOn = cascadeOpacity_ ? displayedOpacity_ : 255;
    for (Node* child : getChildren()) child->updateDisplayedOpacity(passOn);
}

// --- children --------------------------------------------------------------------------------

void Node::addChild(Node* child) {
    addChild(child, child ? child->localZOrder_ : 0);
}

void Node::addChild(Node* child, int localZOrder) {
    addChild(child, localZOrder, child ? child->tag_ : kInvalidTag);
}

void Node::addChild(Node* child, int localZOrder, int tag) {
    assert(child && "addChild: null child");
    assert(child != this && (!child || !child->parent_) && "addChild: child already has a parent");
    if (!child || child == this || child->parent_) return;
    child->retain();
    child->tag_ = tag;
    child->parent_ = this;
    insertChild(child, localZOrder);
    child->updateDisplayedColor(cascadeColor_ ? displayedColor_ : Color3B::kWhite);
    child->updateDisplayedOpacity(cascadeOpacity_ ? displayedOpacity_ : 255);
    if (running_) {
        child->onEnter();
        child->onEnterTransitionDidFinish();
    }
}

void Node::addChild(Node* child, int localZOrder, const std::string& name) {
    if (child) child->name_ = name;
    addChild(child, localZOrder, child ? child->tag_ : kInvalidTag);
}

void Node::insertChild(Node* child, int localZOrder) {
    compactChildren();
    child->localZOrder_ = localZOrder;
    child->orderOfArrival_ = gNextArrival++;
    // After every child of the same or lower z: equals keep their arrival order.
    auto pos = std::upper_bound(children_.begin(), children_.end(), localZOrder,
                                [](int z, const Node* n) { return z < n->localZOrder_; });
    children_.insert(pos, child);
    ++listMoves_;
}

std::size_t Node::indexAfter(int z, std::uint64_t arrival) const {
    compactChildren();
    const auto it = std::upper_bound(
        children_.begin(), children_.end(), std::pair(z, arrival), [](const auto& key, const Node* n) {
            return key.first != n->localZOrder_ ? key.first < n->localZOrder_
                                                : key.second < n->orderOfArrival_;
        });
    return static_cast<std::size_t>(it - children_.begin());
}

void Node::reorderChild(Node* child, int localZOrder) {
    compactChildren();
    const std::size_t i = findChild(child);
    if (i == children_.size()) return;
    children_.erase(children_.begin() + static_cast<std::ptrdiff_t>(i));
    insertChild(child, localZOrder);
}

std::size_t Node::findChild(const Node* child) const {
    const std::size_t n = children_.size();
    if (!child) return n;
    // A binary search on (z, arrival), stepping over holes.
    auto before = [](const Node* a, const Node* b) {
        return a->localZOrder_ != b->localZOrder_ ? a->localZOrder_ < b->localZOrder_
                                                  : a->orderOfArrival_ < b->orderOfArrival_;
    };
    std::size_t lo = 0, hi = n;
    while (lo < hi) {
        const std::size_t mid = lo + (hi - lo) / 2;
        std::size_t m = mid;
        while (m < hi && !children_[m]) ++m;
        if (m == hi) {
            hi = mid;
            continue;
        }
        if (children_[m] == child) return m;
        if (before(children_[m], child)) {
            lo = m + 1;
        } else {
            hi = mid;
        }
    }
    // The order always holds; should it not, the list is searched whole.
    const auto it = std::find(children_.begin(), children_.end(), child);
    return static_cast<std::size_t>(it - children_.begin());
}

void Node::setLocalZOrder(int z) {
    if (parent_) {
        parent_->reorderChild(this, z);
    } else {
        localZOrder_ = z;
    }
}

Node* Node::getChildByTag(int tag) const {
    compactChildren();
    for (Node* child : children_)
        if (child->tag_ == tag) return child;
    return nullptr;
}

Node* Node::getChildByName(const std::string& name) const {
    compactChildren();
    for (Node* child : children_)
        if (child->name_ == name) return child;
    return nullptr;
}

void Node::removeFromParentAndCleanup(bool cleanupToo) {
    if (parent_) parent_->removeChild(this, cleanupToo);
}

void Node::removeChild(Node* child, bool cleanupToo) {
    if (!child || findChild(child) == children_.size()) return;
    // Keep the child alive through its exit steps even if they drop other references.
    RefPtr<Node> hold(child);
    if (child->running_) child->onExit();
    if (cleanupToo) child->cleanup();
    // The exit steps may have changed the list; look again.
    const std::size_t i = findChild(child);
    if (i == children_.size()) return;
    children_[i] = nullptr;
    ++holes_;
    child->parent_ = nullptr;
    // Inside a visit the removed node may be the one drawing (or an ancestor of it): it lives
    // on until the frame's pool drains.
    if (gVisiting > 0) {
        child->autorelease();
    } else {
        child->release();
    }
}

void Node::removeChildByTag(int tag, bool cleanupToo) {
    if (Node* child = getChildByTag(tag)) removeChild(child, cleanupToo);
}

void Node::removeAllChildrenWithCleanup(bool cleanupToo) {
    while (!getChildren().empty()) removeChild(children_.back(), cleanupToo);
}

// --- transforms ------------------------------------------------------------------------------

void Node::cacheRotation() const {
    const AffineTransform r = AffineTransform::rotationClockwise(rotation_);
    rotationCos_ = r.a;
    rotationSin_ = r.c;
    rotationCachedFor_ = rotation_;
}

AffineTransform Node::getParentToNodeTransform() const {
    return getNodeToParentTransform().inverse();
}

AffineTransform Node::getNodeToWorldTransform() const {
    AffineTransform t = getNodeToParentTransform();
    for (const Node* p = parent_; p; p = p->parent_) t = p->getNodeToParentTransform() * t;
    return t;
}

AffineTransform Node::getWorldToNodeTransform() const {
    return getNodeToWorldTransform().inverse();
}

Vec2 Node::convertToNodeSpace(Vec2 worldPoint) const {
    return getWorldToNodeTransform().apply(worldPoint);
}

Vec2 Node::convertToWorldSpace(Vec2 nodePoint) const {
    return getNodeToWorldTransform().apply(nodePoint);
}

Vec2 Node::convertToNodeSpaceAR(Vec2 worldPoint) const {
    return convertToNodeSpace(worldPoint) - getAnchorPointInPoints();
}

Vec2 Node::convertToWorldSpaceAR(Vec2 nodePoint) const {
    return convertToWorldSpace(nodePoint + getAnchorPointInPoints());
}

Vec2 Node::convertTouchToNodeSpace(const Touch* touch) const {
    return touch ? convertToNodeSpace(touch->getLocation()) : Vec2();
}

Rect Node::getBoundingBox() const {
    return getNodeToParentTransform().apply(Rect(0, 0, contentSize_.width, contentSize_.height));
}

// --- stage -----------------------------------------------------------------------------------

void Node::onEnter() {
    running_ = true;
    resume();
    // A copy: an entering child may add or remove siblings.
    std::vector<RefPtr<Node>> kids(getChildren().begin(), getChildren().end());
    for (auto& child : kids)
        if (child->parent_ == this && !child->running_) child->onEnter();
}

void Node::onEnterTransitionDidFinish() {
    std::vector<RefPtr<Node>> kids(getChildren().begin(), getChildren().end());
    for (auto& child : kids)
        if (child->parent_ == this) child->onEnterTransitionDidFinish();
}

void Node::onExit() {
    std::vector<RefPtr<Node>> kids(getChildren().begin(), getChildren().end());
    for (auto& child : kids)
        if (child->parent_ == this && child->running_) child->onExit();
    pause();
    running_ = false;
}

void Node::cleanup() {
    stopAllActions();
    unscheduleAllCallbacks();
    std::vector<RefPtr<Node>> kids(getChildren().begin(), getChildren().end());
    for (auto& child : kids) child->cleanup();
}

void Node::pause() {
    scheduler().pauseTarget(this);
    actions().pauseTarget(this);
    dispatcher().pauseEventListenersForTarget(this);
}

void Node::resume() {
    scheduler().resumeTarget(this);
    actions().resumeTarget(this);
    dispatcher().resumeEventListenersForTarget(this);
}

// --- actions ---------------------------------------------------------------------------------

Action* Node::runAction(Action* action) {
    assert(action);
    if (!action) return nullptr;
    actions().addAction(action, this, !running_);
    return action;
}

void Node::stopAllActions() {
    actions().removeAllActionsFromTarget(this);
}

void Node::stopAction(Action* action) {
    actions().removeAction(action);
}

void Node::stopActionByTag(int tag) {
    actions().removeActionByTag(tag, this);
}

void Node::stopAllActionsByTag(int tag) {
    actions().removeAllActionsByTag(tag, this);
}

Action* Node::getActionByTag(int tag) const {
    return actions().getActionByTag(tag, this);
}

std::size_t Node::getNumberOfRunningActions() const {
    return actions().getNumberOfRunningActionsInTarget(this);
}

// --- callbacks -------------------------------------------------------------------------------

void Node::schedule(SchedulerCallback callback, const std::string& key) {
    schedule(std::move(callback), TimerDesc{}, key);
}

void Node::schedule(SchedulerCallback callback, float interval, const std::string& key) {
    schedule(std::move(callback), TimerDesc{interval, 0, 0}, key);
}

void Node::schedule(SchedulerCallback callback, const TimerDesc& desc, const std::string& key) {
    if (!running_) scheduler().pauseTarget(this);
    scheduler().schedule(this, key, std::move(callback), desc);
}

void Node::scheduleOnce(SchedulerCallback callback, float delay, const std::string& key) {
    schedule(std::move(callback), TimerDesc{0, 1, delay}, key);
}

void Node::unschedule(const std::string& key) {
    scheduler().unschedule(this, key);
}

void Node::unscheduleAllCallbacks() {
    scheduler().unscheduleAllForTarget(this);
}

bool Node::isScheduled(const std::string& key) const {
    return scheduler().isScheduled(this, key);
}

void Node::scheduleUpdate() {
    schedule([this](float dt) { update(dt); }, "update");
}

void Node::unscheduleUpdate() {
    unschedule("update");
}

// --- drawing ---------------------------------------------------------------------------------

void Node::visit(Renderer& renderer, const AffineTransform& parentTransform) {
    if (!visible_) return;
    const AffineTransform world = parentTransform * getNodeToParentTransform();
    // Most nodes of a big scene are leaves (sprites of a field, particles' owners, labels):
    // they draw and are done, without the walk below. A hole is a child, so there is none.
    if (children_.empty()) {
        ++gVisiting;
        draw(renderer, world, globalZOrder_);
        --gVisiting;
        return;
    }
    compactChildren();
    // The children are walked in place. A draw may still remove nodes (itself, a sibling):
    // removal then leaves a hole, skipped here, and the release waits for the frame's end
    // (see removeChild), so the list is read afresh on every step. Children lie all over the
    // heap, and a frame after an idle spell finds none of them in the cache: each is asked for
    // kAhead visits before it is reached (the first ones before the walk begins), the list of
    // its own children two visits before, and the first of those one visit before, so that
    // a subtree's misses overlap with the visits before it instead of following one another.
    // WebAssembly has no prefetch instruction: there the looks ahead would be plain loads of
    // the nodes two and one visits ahead, which a browser's walk pays for in full (a field of
    // 50 000 sprites visited a third slower with them), so only native builds make them.
    ++gVisiting;
#ifdef __EMSCRIPTEN__
    auto ahead = [](std::size_t) {};
#else
    constexpr std::size_t kAhead = 4;
    auto fetch = [this](std::size_t k) {
        if (k >= children_.size()) return;
        if (const Node* next = children_[k]) next->prefetch();
    };
    for (std::size_t k = 0; k < kAhead; ++k) fetch(k);
    auto ahead = [this, &fetch](std::size_t k) {
        fetch(k + kAhead);
        if (k + 2 < children_.size())
            if (const Node* next = children_[k + 2];
                next && next->visible_ && !next->children_.empty())
                __builtin_prefetch(next->children_.data());
        if (k + 1 < children_.size())
            if (const Node* next = children_[k + 1]; next && next->visible_) {
                const std::size_t n = std::min<std::size_t>(next->children_.size(), 2);
                for (std::size_t j = 0; j < n; ++j)
                    if (const Node* first = next->children_[j]) first->prefetch();
            }
    };
#endif
    // A leaf sprite, the commonest node of a big scene, is drawn here without a call of its
    // own visit: the same steps, inlined (Sprite is final, so nothing else draws it). Its
    // drawing cannot touch the scene. Any other visit may move the children in the list
    // (close its holes, insert one): the walk then goes on after the child it visited,
    // wherever that now stands, so that none is skipped or drawn twice. Returns the index
    // to visit next.
    auto visitChild = [this, &renderer, &world](std::size_t i, Node* child) {
        // A hidden child whose visit would do nothing is passed over on the flags beside its z.
        if (!child->visible_ && child->plainVisit_) return i + 1;
        if (child->isSprite_ && child->children_.empty()) {
            static_cast<Sprite*>(child)->visitLeaf(renderer, world);
            return i + 1;
        }
        const std::uint32_t moves = listMoves_;
        const int z = child->localZOrder_;
        const std::uint64_t arrival = child->orderOfArrival_;
        child->visit(renderer, world);
        return listMoves_ == moves ? i + 1 : indexAfter(z, arrival);
    };
    std::size_t i = 0;
    while (i < children_.size()) {
        Node* child = children_[i];
        if (!child) {
            ++i;
            continue;
        }
        if (child->localZOrder_ >= 0) break;
        ahead(i);
        i = visitChild(i, child);
    }
    const std::uint32_t moves = listMoves_;
    draw(renderer, world, globalZOrder_);
    // After the node's own drawing: the first child of z 0 or more, wherever it now stands.
    if (listMoves_ != moves) i = indexAfter(-1, UINT64_MAX);
    while (i < children_.size()) {
        ahead(i);
        if (Node* child = children_[i]) {
            i = visitChild(i, child);
        } else {
            ++i;
        }
    }
    --gVisiting;
}

void Node::draw(Renderer&, const AffineTransform&, float) {}

}  // namespace bw
