/*
 * Drives the program one frame at a time: queued input goes out first, then actions and scheduled
 * callbacks run, a pending scene change takes effect and the scene is drawn. Input, replacements
 * of a running scene and end requests that arrive during a frame are only recorded, and stepFrame
 * acts on them at fixed points. mainLoop turns the host's absolute times into the deltas stepFrame
 * needs. purge tears everything down and sets ended_, after which scenes and frames are refused
 * until reset.
 */
#include "engine/Director.h"

#include <algorithm>
#include <chrono>

#include "engine/Log.h"
#include "engine/Renderer.h"

namespace bw {

Director* Director::getInstance() {
    // Never destroyed: nodes may still be released during static destruction.
    static Director* director = new Director();
    return director;
}

Size Director::getWinSize() const {
    return view_ ? view_->getDesignResolutionSize() : Size();
}

Rect Director::getVisibleRect() const {
    return view_ ? view_->getVisibleRect() : Rect();
}

Vec2 Director::convertToUI(Vec2 p) const {
    // With a height of 640, y = 100 becomes 540 and 540 becomes 100 again, so the same formula
    // serves both directions.
    return {p.x, getWinSize().height - p.y};
}

Vec2 Director::convertToGL(Vec2 p) const {
    return {p.x, getWinSize().height - p.y};
}

void Director::runWithScene(Scene* scene) {
    if (!scene || ended_) return;
    if (running_) {
        replaceScene(scene);
        return;
    }
    running_ = scene;
    scene->onEnter();
    scene->onEnterTransitionDidFinish();
}

void Director::replaceScene(Scene* scene) {
    if (!scene || ended_) return;
    if (!running_) {
        runWithScene(scene);
        return;
    }
    // The last replacement of a frame wins; an earlier one never enters.
    next_ = scene;
}

void Director::setNextScene() {
    // next_ is emptied before the hooks run, so a replaceScene() made inside onExit or onEnter
    // stays queued for the next frame instead of being lost.
    RefPtr<Scene> incoming = std::move(next_);
    next_ = nullptr;
    if (running_) {
        running_->onExit();
        running_->cleanup();
    }
    running_ = incoming;
    incoming->onEnter();
    incoming->onEnterTransitionDidFinish();
}

void Director::setAnimationInterval(double seconds) {
    if (seconds > 0) animationInterval_ = seconds;
}

void Director::startAnimation() {
    animating_ = true;
    nextDeltaZero_ = true;
}

void Director::mainLoop(double now) {
    if (ended_ || !animating_) return;
    double dt = now - lastTime_;
    // lastTime_ stands still while not animating, so the first delta after startAnimation() is
    // forced to 0 rather than covering the whole gap. A clock that steps back also gives 0.
    if (nextDeltaZero_ || dt < 0) dt = 0;
    nextDeltaZero_ = false;
    lastTime_ = now;
    stepFrame(static_cast<float>(dt));
}

void Director::stepFrame(float dt) {
    if (ended_ || inFrame_) return;
    const auto started = std::chrono::steady_clock::now();
    inFrame_ = true;
    ++totalFrames_;
    deltaTime_ = dt;

    deliverInput();
    actions_.update(dt);
    scheduler_.update(dt);
    // Waits until actions and callbacks have finished, so the old scene is not torn down in the
    // middle of their passes.
    if (next_) setNextScene();
    if (renderer_ && running_) {
        // The renderer's world is the visible rectangle, with its corner at the origin.
        const Rect visible = getVisibleRect();
        // If the visible rectangle starts at (0, 80), a point at y = 80 is drawn at 0.
        const AffineTransform toScreen =
            AffineTransform::translation(-visible.origin.x, -visible.origin.y);
        renderer_->beginFrame(visible.size);
        running_->visit(*renderer_, toScreen);
        if (overlay_) overlay_->visit(*renderer_, toScreen);
        renderer_->endFrame();
    }
    // Drained while inFrame_ is still set: an end() called by an object released here is recorded
    // and handled below, not run inside the drain.
    AutoreleasePool::current().drain();

    inFrame_ = false;
    lastFrameSeconds_ =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    if (endRequested_) purge();
}

// Redraws the running scene alone: no input, no updates and no overlay, with the full design size
// and no shift to the visible corner.
void Director::drawScene() {
    if (ended_ || inFrame_ || !renderer_ || !running_) return;
    inFrame_ = true;
    renderer_->beginFrame(getWinSize());
    running_->visit(*renderer_, AffineTransform::identity());
    renderer_->endFrame();
    AutoreleasePool::current().drain();
    inFrame_ = false;
}

void Director::end() {
    endRequested_ = true;
    if (!inFrame_) purge();
}

void Director::setOverlay(Node* node) {
    if (node == overlay_.get()) return;
    // This reference keeps the old node alive through onExit and cleanup once overlay_ has let go
    // of it.
    RefPtr<Node> old = overlay_;
    overlay_ = node;
    if (old) {
        old->onExit();
        old->cleanup();
        // It may be its own action that took it away: it goes when the frame ends.
        old->retain();
        // The pool's later release balances the retain above, so the node outlasts the local
        // reference until the next drain.
        old->autorelease();
    }
    if (node) {
        node->onEnter();
        node->onEnterTransitionDidFinish();
    }
}

// The overlay and scene leave before the managers are emptied, and the drain comes after both
// because setOverlay hands the old overlay to the pool.
void Director::purge() {
    endRequested_ = false;
    next_ = nullptr;
    setOverlay(nullptr);
    if (running_) {
        running_->onExit();
        running_->cleanup();
        running_ = nullptr;
    }
    input_.clear();
    active_.clear();
    actions_.removeAllActions();
    scheduler_.unscheduleAll();
    dispatcher_.removeAllEventListeners();
    AutoreleasePool::current().drain();
    ended_ = true;
    if (view_) view_->end();
}

void Director::reset() {
    purge();
    // Has to follow purge(), which sets ended_ itself. The view and renderer stay attached.
    ended_ = false;
    animating_ = true;
    nextDeltaZero_ = true;
    totalFrames_ = 0;
    deltaTime_ = 0;
    inputObserver_ = nullptr;
}

// --- input -----------------------------------------------------------------------------------

void Director::postTouches(TouchPhase phase, const std::vector<TouchPoint>& points) {
    // Converted when posted, so the view's mapping at that moment counts, not the one at delivery.
    std::vector<TouchPoint> design = points;
    for (auto& p : design)
        p.position = view_ ? view_->convertFramePointToDesign(p.position) : p.position;
    postTouchesInDesign(phase, design);
}

void Director::postTouchesInDesign(TouchPhase phase, const std::vector<TouchPoint>& points) {
    if (points.empty()) return;
    InputEvent e;
    e.phase = phase;
    e.points = points;
    input_.push_back(std::move(e));
}

void Director::postKey(KeyCode key, bool pressed) {
    InputEvent e;
    e.isKey = true;
    e.key = key;
    e.pressed = pressed;
    input_.push_back(std::move(e));
}

void Director::deliverInput() {
    std::vector<InputEvent> events;
    // Swapping first means events posted by a listener land in the emptied queue and wait for the
    // next frame, leaving the loop's vector untouched.
    events.swap(input_);
    for (const auto& e : events) {
        if (inputObserver_) inputObserver_(e);
        if (e.isKey) {
            dispatcher_.dispatchKeyboardEvent(e.key, e.pressed);
        } else {
            deliverTouches(e.phase, e.points);
        }
    }
}

// active_ maps each finger id to its Touch from Began until a phase other than Moved, so listeners
// get the same object throughout. If id 3 begins while still active, listeners first get Cancelled
// for the old Touch, then Began for a new one.
void Director::deliverTouches(TouchPhase phase, const std::vector<TouchPoint>& points) {
    auto find = [this](int id) {
        return std::find_if(active_.begin(), active_.end(),
                            [id](const auto& entry) { return entry.first == id; });
    };
    std::vector<Touch*> touches;
    std::vector<RefPtr<Touch>> hold;
    if (phase == TouchPhase::Began) {
        std::vector<Touch*> stale;
        for (const auto& p : points) {
            auto it = find(p.id);
            if (it != active_.end()) {
                // The host lost the end of this finger: finish the old touch so no listener
                // keeps waiting on it.
                hold.push_back(it->second);
                stale.push_back(it->second.get());
                active_.erase(it);
            }
            RefPtr<Touch> touch(Touch::create(p.id, p.position));
            active_.emplace_back(p.id, touch);
            touches.push_back(touch.get());
        }
        if (!stale.empty()) dispatcher_.dispatchTouchEvent(TouchPhase::Cancelled, stale);
        dispatcher_.dispatchTouchEvent(phase, touches);
        return;
    }
    for (const auto& p : points) {
        auto it = find(p.id);
        if (it == active_.end()) continue;  // never began, or already ended: nothing to follow
        it->second->moveTo(p.position);
        // The raw pointers in touches need this reference, since the erase below drops the one in
        // active_ before the dispatch.
        hold.push_back(it->second);
        touches.push_back(it->second.get());
        if (phase != TouchPhase::Moved) active_.erase(it);
    }
    dispatcher_.dispatchTouchEvent(phase, touches);
}

}  // namespace bw
