// The scene-graph node.
// Owns: its geometry (position, anchor, size, scale, rotation), colour and opacity, z-order and
// identity (tag, name, user pointer), its children (retained), and the stage steps (enter,
// exit, cleanup). Its actions, callbacks and listeners live in the Director's ActionManager,
// Scheduler and EventDispatcher; the node methods here are shortcuts to them.
//
// Transform: position places the anchor point in the parent's space; rotation (degrees,
// clockwise) and scale turn about the anchor. A node that ignores its anchor for positioning
// (scenes, layers, menus) puts its lower-left corner at its position instead.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/Math.h"
#include "engine/Ref.h"
#include "engine/Scheduler.h"

namespace bw {

class Action;
class Renderer;
class Touch;

class Node : public Ref {
  public:
    static constexpr int kInvalidTag = -1;

    static Node* create();
    virtual bool init() { return true; }
    ~Node() override;

    // --- geometry ---
    // The geometry setters are plain stores (nothing overrides them): moving thousands of
    // nodes a frame costs a store each, not a call through each node's table.
    void setPosition(Vec2 position) { position_ = position; }
    void setPosition(float x, float y) { setPosition(Vec2(x, y)); }
    Vec2 getPosition() const { return position_; }
    void setPositionX(float x) { setPosition(Vec2(x, position_.y)); }
    void setPositionY(float y) { setPosition(Vec2(position_.x, y)); }
    float getPositionX() const { return position_.x; }
    float getPositionY() const { return position_.y; }

    // Fractions of the content size; (0.5, 0.5) is the centre.
    void setAnchorPoint(Vec2 anchor) { anchorPoint_ = anchor; }
    Vec2 getAnchorPoint() const { return anchorPoint_; }
    Vec2 getAnchorPointInPoints() const {
        return {anchorPoint_.x * contentSize_.width, anchorPoint_.y * contentSize_.height};
    }

    void setContentSize(const Size& size) { contentSize_ = size; }
    const Size& getContentSize() const { return contentSize_; }

    void setScale(float scale) { setScale(scale, scale); }
    void setScale(float scaleX, float scaleY) {
        scaleX_ = scaleX;
        scaleY_ = scaleY;
    }
    void setScaleX(float scaleX) { scaleX_ = scaleX; }
    void setScaleY(float scaleY) { scaleY_ = scaleY; }
    // The x scale (scale x and y are usually equal).
    float getScale() const { return scaleX_; }
    float getScaleX() const { return scaleX_; }
    float getScaleY() const { return scaleY_; }

    // Degrees, clockwise.
    void setRotation(float degrees) { rotation_ = degrees; }
    float getRotation() const { return rotation_; }

    void setIgnoreAnchorPointForPosition(bool ignore) { ignoreAnchorPointForPosition_ = ignore; }
    bool isIgnoreAnchorPointForPosition() const { return ignoreAnchorPointForPosition_; }

    void setVisible(bool visible) { visible_ = visible; }
    bool isVisible() const { return visible_; }

    // --- colour and opacity ---
    virtual void setColor(const Color3B& color);
    const Color3B& getColor() const { return realColor_; }
    // The colour drawn: the node's own, times its parent's when the parent cascades colour.
    const Color3B& getDisplayedColor() const { return displayedColor_; }
    virtual void setOpacity(std::uint8_t opacity);
    std::uint8_t getOpacity() const { return realOpacity_; }
    std::uint8_t getDisplayedOpacity() const { return displayedOpacity_; }
    void setCascadeColorEnabled(bool enabled);
    bool isCascadeColorEnabled() const { return cascadeColor_; }
    void setCascadeOpacityEnabled(bool enabled);
    bool isCascadeOpacityEnabled() const { return cascadeOpacity_; }
    void updateDisplayedColor(const Color3B& parentColor);
    void updateDisplayedOpacity(std::uint8_t parentOpacity);

    // --- order and identity ---
    // Children draw in ascending local z; equals keep the order they were added in.
    void setLocalZOrder(int z);
    int getLocalZOrder() const { return localZOrder_; }
    // Passed to draw() for the renderer's ordering; 0 for everything unless set.
    void setGlobalZOrder(float z) { globalZOrder_ = z; }
    float getGlobalZOrder() const { return globalZOrder_; }
    void setTag(int tag) { tag_ = tag; }
    int getTag() const { return tag_; }
    void setName(const std::string& name) { name_ = name; }
    const std::string& getName() const { return name_; }
    // Not owned.
    void setUserData(void* data) { userData_ = data; }
    void* getUserData() const { return userData_; }

    // --- children ---
    virtual void addChild(Node* child);
    virtual void addChild(Node* child, int localZOrder);
    virtual void addChild(Node* child, int localZOrder, int tag);
    void addChild(Node* child, int localZOrder, const std::string& name);
    Node* getChildByTag(int tag) const;
    Node* getChildByName(const std::string& name) const;
    const std::vector<Node*>& getChildren() const {
        compactChildren();
        return children_;
    }
    std::size_t getChildrenCount() const { return children_.size() - holes_; }
    Node* getParent() const { return parent_; }
    void reorderChild(Node* child, int localZOrder);

    void removeFromParent() { removeFromParentAndCleanup(true); }
    // With cleanup the node's actions and callbacks go too (recursively).
    void removeFromParentAndCleanup(bool cleanup);
    virtual void removeChild(Node* child, bool cleanup = true);
    void removeChildByTag(int tag, bool cleanup = true);
    void removeAllChildren() { removeAllChildrenWithCleanup(true); }
    virtual void removeAllChildrenWithCleanup(bool cleanup);

    // --- transforms ---
    AffineTransform getNodeToParentTransform() const {
        const Vec2 anchor = getAnchorPointInPoints();
        Vec2 at = position_;
        if (ignoreAnchorPointForPosition_) at += anchor;
        // translation(at) · rotation · scaling · translation(-anchor), multiplied out; the
        // rotation's sine and cosine are kept until the angle changes.
        if (rotation_ != rotationCachedFor_) cacheRotation();
        AffineTransform t;
        t.a = rotationCos_ * scaleX_;
        t.b = -rotationSin_ * scaleX_;
        t.c = rotationSin_ * scaleY_;
        t.d = rotationCos_ * scaleY_;
        t.tx = t.a * -anchor.x + t.c * -anchor.y + at.x;
        t.ty = t.b * -anchor.x + t.d * -anchor.y + at.y;
        return t;
    }
    AffineTransform getParentToNodeTransform() const;
    AffineTransform getNodeToWorldTransform() const;
    AffineTransform getWorldToNodeTransform() const;
    Vec2 convertToNodeSpace(Vec2 worldPoint) const;
    Vec2 convertToWorldSpace(Vec2 nodePoint) const;
    // Relative to the anchor point instead of the lower-left corner.
    Vec2 convertToNodeSpaceAR(Vec2 worldPoint) const;
    Vec2 convertToWorldSpaceAR(Vec2 nodePoint) const;
    Vec2 convertTouchToNodeSpace(const Touch* touch) const;
    // The axis-aligned box, in the parent's space, of the transformed content rectangle.
    Rect getBoundingBox() const;

    // --- stage ---
    // On stage: callbacks, actions and listeners resume; children enter after the node.
    virtual void onEnter();
    virtual void onEnterTransitionDidFinish();
    // Off stage: everything of the node pauses; children exit first.
    virtual void onExit();
    // Stops actions and unschedules callbacks, recursively. Listeners stay registered (they
    // get nothing off stage) until the node unregisters them or is destroyed.
    virtual void cleanup();
    bool isRunning() const { return running_; }

    // Pauses this node's callbacks, actions and listeners (not its children's).
    virtual void pause();
    virtual void resume();

    // --- actions ---
    Action* runAction(Action* action);
    void stopAllActions();
    void stopAction(Action* action);
    void stopActionByTag(int tag);
    void stopAllActionsByTag(int tag);
    Action* getActionByTag(int tag) const;
    std::size_t getNumberOfRunningActions() const;

    // --- callbacks (keys are per node) ---
    void schedule(SchedulerCallback callback, const std::string& key);
    void schedule(SchedulerCallback callback, float interval, const std::string& key);
    void schedule(SchedulerCallback callback, const TimerDesc& desc, const std::string& key);
    void scheduleOnce(SchedulerCallback callback, float delay, const std::string& key);
    void unschedule(const std::string& key);
    void unscheduleAllCallbacks();
    bool isScheduled(const std::string& key) const;
    // Calls update(dt) every frame under the key "update".
    void scheduleUpdate();
    void unscheduleUpdate();
    virtual void update(float dt) { (void)dt; }

    // Asks the cache for what a visit or an action's step reads of the node: its type and
    // reference count, and the hot run of members up to the end of Sprite's drawing state (see
    // the members' order below). For walks over nodes spread over the heap.
    void prefetch() const {
        __builtin_prefetch(this);
        const char* hot = hotRun();
        for (std::size_t at = 0; at < kHotRunBytes; at += 64) __builtin_prefetch(hot + at);
        __builtin_prefetch(hot + kHotRunBytes - 1);
    }

    // --- drawing ---
    // Visits hidden nodes' subtrees not at all; children below z 0 draw before the node.
    virtual void visit(Renderer& renderer, const AffineTransform& parentTransform);
    // The node's own drawing, with its node-to-world transform.
    virtual void draw(Renderer& renderer, const AffineTransform& transform, float globalZ);

  protected:
    Node();

    void insertChild(Node* child, int localZOrder);

    // The members are laid out for a visit, which meets thousands of nodes a frame, each in a
    // cache line of its own or worse: identity and the colour set on the node first (a visit
    // reads none of them), then what the visit of a parent reads (the children's order), then
    // the hot run: what a parent's visit reads to draw a leaf sprite, up to the last member.
    // Sprite's drawing state follows that directly, so a leaf sprite's draw reads one run of
    // 160 bytes (three cache lines, four at worst) instead of four or five scattered ones. A
    // hidden child costs its parent's visit one read: its local z and visible flag share
    // eight aligned bytes, so one cache line.
    std::string name_;
    void* userData_ = nullptr;
    Node* parent_ = nullptr;
    int tag_ = kInvalidTag;
    Color3B realColor_;
    std::uint8_t realOpacity_ = 255;
    bool cascadeColor_ = false, cascadeOpacity_ = false;
    bool running_ = false;

    std::uint64_t orderOfArrival_ = 0;
    // Ordered by (local z, arrival). A removed child leaves a hole (null) that is closed the
    // next time the list is read, so that removing many children of a large parent in one
    // frame costs one pass over the list instead of one each; only removeChild leaves holes.
    mutable std::uint32_t holes_ = 0;
    // Counts the changes that move children to other places in the list (closing its holes,
    // inserting): a visit walking the list finds its place again after one.
    mutable std::uint32_t listMoves_ = 0;
    void compactChildren() const {
        if (holes_ == 0) return;
        std::erase(children_, nullptr);
        holes_ = 0;
        ++listMoves_;
    }
    // The index of the first child after (z, arrival) in the list's order, holes closed.
    std::size_t indexAfter(int z, std::uint64_t arrival) const;
    // The child's index in children_ (holes skipped), or children_.size().
    std::size_t findChild(const Node* child) const;

    // From here to the end, the hot run: what drawing a leaf sprite reads.
    // The sine and cosine of the rotation they were worked out for.
    mutable float rotationCachedFor_ = 0, rotationCos_ = 1, rotationSin_ = 0;
    void cacheRotation() const;
    Color3B displayedColor_;
    std::uint8_t displayedOpacity_ = 255;
    // Read first by a parent's visit, together and alone for a hidden child.
    alignas(8) int localZOrder_ = 0;
    bool visible_ = true;
    // A Sprite: its parent's visit draws it straight away when it is a leaf (see Node::visit).
    bool isSprite_ = false;
    // The node's visit is Node's own, which does nothing while the node is hidden: its parent's
    // visit then passes over it without the call. Set by the engine's node types that keep
    // Node::visit (a type that overrides visit must leave it unset).
    bool plainVisit_ = false;
    bool ignoreAnchorPointForPosition_ = false;
    mutable std::vector<Node*> children_;
    Vec2 position_;
    Vec2 anchorPoint_;
    Size contentSize_;
    float scaleX_ = 1, scaleY_ = 1;
    float rotation_ = 0;
    float globalZOrder_ = 0;

    // The hot run's length from its first member to the end of Sprite's drawing state (Sprite
    // checks it against its members when built): 160 bytes with 64-bit pointers, 144 with
    // WebAssembly's 32-bit ones.
    static constexpr std::size_t kHotRunBytes = sizeof(void*) == 8 ? 160 : 144;
    const char* hotRun() const { return reinterpret_cast<const char*>(&rotationCachedFor_); }
};

// The usual two-step construction for a node type with a default constructor and init():
// an autoreleased object, or null when init() fails.
#define BW_CREATE_FUNC(Type)       \
    static Type* create() {        \
        Type* object = new Type(); \
        if (!object->init()) {     \
            delete object;         \
            return nullptr;        \
        }                          \
        object->autorelease();     \
        return object;             \
    }

}  // namespace bw
