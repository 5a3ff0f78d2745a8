// The Director: the one running scene and the frame loop.
// Owns: the running and the next scene (retained), the scheduler, the action manager, the
// event dispatcher, the view (retained), the input that hosts hand over between frames, and the
// animation interval. Does not own the renderer (the host's) or the Application.
//
// A frame (stepFrame):
//   1. queued input is delivered (touches, keys);
//   2. actions are stepped, then the scheduled callbacks run;
//   3. a scene replaced during this frame becomes the running scene (the old one exits, is
//      cleaned up and released), so a replacement never lands inside an old scene's callback;
//   4. the running scene is visited into the renderer, when there is one;
//   5. the autorelease pool drains.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "engine/ActionManager.h"
#include "engine/EventDispatcher.h"
#include "engine/EventListener.h"
#include "engine/Math.h"
#include "engine/Ref.h"
#include "engine/Renderer.h"
#include "engine/Scene.h"
#include "engine/Scheduler.h"
#include "engine/Touch.h"
#include "engine/View.h"

namespace bw {

struct TouchPoint {
    int id = 0;
    Vec2 position;
};

class Director {
  public:
    // Created on first use; lives for the whole process.
    static Director* getInstance();

    Scheduler& getScheduler() { return scheduler_; }
    ActionManager& getActionManager() { return actions_; }
    EventDispatcher& getEventDispatcher() { return dispatcher_; }

    // --- view and window ---
    void setView(View* view) { view_ = view; }
    View* getView() const { return view_.get(); }
    // The design size (768 × 1024 for the game) whatever the frame size; zero without a view.
    Size getWinSize() const;
    // What the screen shows in design points: the design area, plus the margins a frame of
    // another aspect adds around it under the ShowAll policy (origin below and left of zero).
    Rect getVisibleRect() const;
    Size getVisibleSize() const { return getVisibleRect().size; }
    Vec2 getVisibleOrigin() const { return getVisibleRect().origin; }
    // Scene space (y up) to UI space (y down from the top of the window), and back.
    Vec2 convertToUI(Vec2 scenePoint) const;
    Vec2 convertToGL(Vec2 uiPoint) const;

    // --- scenes ---
    // Starts with a first scene at once (it enters now); with a scene running it replaces.
    void runWithScene(Scene* scene);
    // The new scene takes over at step 3 of the current (or next) frame.
    void replaceScene(Scene* scene);
    Scene* getRunningScene() const { return running_.get(); }
    Scene* getNextScene() const { return next_.get(); }
    // A node drawn over whatever scene runs, across scene changes (a message to the player);
    // retained, entered and running its actions while it is set. Null takes it away.
    void setOverlay(Node* node);
    Node* getOverlay() const { return overlay_.get(); }

    // --- frame loop ---
    // Seconds per frame the host aims for; 1/60 by default.
    void setAnimationInterval(double seconds);
    double getAnimationInterval() const { return animationInterval_; }
    // The background hook stops the loop and the foreground hook starts it again; the first
    // frame after a start has a frame time of 0, so time spent away does not count.
    void stopAnimation() { animating_ = false; }
    void startAnimation();
    bool isAnimating() const { return animating_; }
    // For hosts: one frame at wall-clock time `nowSeconds`, unless the loop is stopped.
    void mainLoop(double nowSeconds);
    // Runs steps 1–5 with the given frame time (the headless host and the tests).
    void stepFrame(float dt);
    // Draws the running scene again as it stands, advancing nothing and delivering no input: a
    // window that was covered repaints with it while the game is stopped.
    void drawScene();
    std::uint64_t getTotalFrames() const { return totalFrames_; }
    float getDeltaTime() const { return deltaTime_; }

    // Ends the game: the scene exits, everything is released, and frames do nothing after.
    // Deferred to the end of the frame when called inside one.
    void end();
    bool isEnded() const { return ended_; }
    // Tears everything down and starts over, ready for a new first scene (tests use it).
    void reset();

    // Not owned; null draws nothing.
    void setRenderer(Renderer* renderer) { renderer_ = renderer; }
    Renderer* getRenderer() const { return renderer_; }
    // The renderer's counts for the last frame drawn (zero without a renderer), and the wall-
    // clock seconds the last stepFrame took.
    RenderStats getRenderStats() const { return renderer_ ? renderer_->getStats() : RenderStats{}; }
    double getLastFrameSeconds() const { return lastFrameSeconds_; }

    // --- input from hosts, delivered at step 1 of the next frame ---
    // Positions in frame pixels (origin top-left, y down).
    void postTouches(TouchPhase phase, const std::vector<TouchPoint>& points);
    // Positions already in design points (y up).
    void postTouchesInDesign(TouchPhase phase, const std::vector<TouchPoint>& points);
    void postKey(KeyCode key, bool pressed);
    std::size_t getActiveTouchCount() const { return active_.size(); }

    // One piece of input as it is delivered.
    struct InputEvent {
        bool isKey = false;
        TouchPhase phase = TouchPhase::Began;
        std::vector<TouchPoint> points;  // design points
        KeyCode key = KeyCode::Other;
        bool pressed = false;
    };
    // Told of every input event as it is delivered, before the listeners hear it (recording
    // a game for replay); empty to stop.
    using InputObserver = std::function<void(const InputEvent&)>;
    void setInputObserver(InputObserver observer) { inputObserver_ = std::move(observer); }

  private:
    Director() = default;

    void deliverInput();
    void deliverTouches(TouchPhase phase, const std::vector<TouchPoint>& points);
    void setNextScene();
    void purge();

    Scheduler scheduler_;
    ActionManager actions_;
    EventDispatcher dispatcher_;
    RefPtr<View> view_;
    RefPtr<Scene> running_;
    RefPtr<Scene> next_;
    RefPtr<Node> overlay_;
    Renderer* renderer_ = nullptr;
    std::vector<InputEvent> input_;
    InputObserver inputObserver_;
    std::vector<std::pair<int, RefPtr<Touch>>> active_;

    double animationInterval_ = 1.0 / 60.0;
    bool animating_ = true;
    bool nextDeltaZero_ = true;
    double lastTime_ = 0;
    bool inFrame_ = false;
    bool endRequested_ = false;
    bool ended_ = false;
    std::uint64_t totalFrames_ = 0;
    float deltaTime_ = 0;
    double lastFrameSeconds_ = 0;
};

}  // namespace bw
