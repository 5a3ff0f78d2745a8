// The Director: window size and coordinate conversion, the frame order, scene replacement, the
// animation loop, end, and the application life cycle.
#include "EngineFixture.h"
#include "engine/ActionInstant.h"
#include "engine/ActionInterval.h"
#include "engine/Application.h"
#include "engine/EventDispatcher.h"
#include "engine/Node.h"
#include "engine/Scene.h"
#include "engine/backends/null/NullRenderer.h"

namespace bw::test {
namespace {

class DirectorTest : public EngineTest {
  protected:
    // Outlives the test body: the Director's teardown still reports into it.
    std::string trace;
};

TEST_F(DirectorTest, WindowIsTheDesignSizeForAnyFrame) {
    struct Case {
        Size frame;
        Vec2 pixel;   // top-left origin, y down
        Vec2 design;  // bottom-left origin, y up
    };
    const Case cases[] = {
        {Size(576, 768), Vec2(0, 0), Vec2(0, 1024)},
        {Size(576, 768), Vec2(288, 384), Vec2(384, 512)},
        {Size(1920, 1080), Vec2(1920, 1080), Vec2(768, 0)},  // wrong aspect: stretched
        {Size(768, 1024), Vec2(10, 24), Vec2(10, 1000)},
    };
    for (const Case& c : cases) {
        director()->getView()->setFrameSize(c.frame);
        EXPECT_EQ(director()->getWinSize(), Size(768, 1024));
        expectNear(director()->getView()->convertFramePointToDesign(c.pixel), c.design);
        expectNear(director()->getView()->convertDesignPointToFrame(c.design), c.pixel);
    }
    expectNear(director()->convertToUI(Vec2(100, 1000)), Vec2(100, 24));
    expectNear(director()->convertToGL(director()->convertToUI(Vec2(3, 4))), Vec2(3, 4));
}

// Show-all keeps the aspect: one scale on both axes, the design area whole and centred, and the
// rest of the frame as margins in design points.
TEST_F(DirectorTest, ShowAllFitsTheDesignAreaWholeAndCentred) {
    struct Case {
        Size frame;
        Rect visible;  // design points
    };
    const Case cases[] = {
        {Size(576, 768), Rect(0, 0, 768, 1024)},                          // the design aspect
        {Size(768, 1024), Rect(0, 0, 768, 1024)},
        {Size(390, 844), Rect(0, -(1662.03f - 1024) / 2, 768, 1662.03f)},  // tall phone
        {Size(844, 390), Rect(-(2216.05f - 768) / 2, 0, 2216.05f, 1024)},    // the phone turned
        {Size(1920, 600), Rect(-(3276.8f - 768) / 2, 0, 3276.8f, 1024)},
    };
    View* view = director()->getView();
    view->setDesignResolutionSize(768, 1024, ResolutionPolicy::ShowAll);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.frame.width << "x" << c.frame.height);
        view->setFrameSize(c.frame);
        EXPECT_EQ(director()->getWinSize(), Size(768, 1024));
        EXPECT_FLOAT_EQ(view->getScaleX(), view->getScaleY());
        expectNear(director()->getVisibleRect(), c.visible, 0.1f);
        // The frame's corners are the visible rectangle's, and the design area's centre is the
        // frame's.
        expectNear(view->convertFramePointToDesign(Vec2(0, 0)),
                   Vec2(c.visible.getMinX(), c.visible.getMaxY()), 0.1f);
        expectNear(view->convertFramePointToDesign(Vec2(c.frame.width, c.frame.height)),
                   Vec2(c.visible.getMaxX(), c.visible.getMinY()), 0.1f);
        expectNear(view->convertDesignPointToFrame(Vec2(384, 512)),
                   Vec2(c.frame.width / 2, c.frame.height / 2), 0.05f);
    }
    // A frame pixel ratio changes what a point is in CSS pixels, not in frame pixels.
    view->setFrameSize(Size(1170, 2532));
    view->setFramePixelsPerCssPixel(3);
    EXPECT_NEAR(view->getCssPixelsPerPoint(), 390.0f / 768, 1e-4f);
}

// Under show-all the screen's bottom-left corner is the renderer's origin: the design area is
// drawn where the margins put it, a colour layer over the window reaches every edge of the
// screen, and a touch at the screen's top-left lands at the visible rectangle's corner.
TEST_F(DirectorTest, ShowAllDrawsTheDesignAreaInsideItsMargins) {
    NullRenderer renderer;
    director()->setRenderer(&renderer);
    director()->getView()->setDesignResolutionSize(768, 1024, ResolutionPolicy::ShowAll);
    director()->getView()->setFrameSize(Size(390, 844));  // 319 points above and below
    Scene* scene = runScene();
    auto bounds = [&] {
        Rect r(1e9f, 1e9f, 0, 0);
        float maxX = -1e9f, maxY = -1e9f;
        for (const auto& batch : renderer.batches())
            for (const Vertex& v : batch.vertices) {
                r.origin.x = std::min(r.origin.x, v.position.x);
                r.origin.y = std::min(r.origin.y, v.position.y);
                maxX = std::max(maxX, v.position.x), maxY = std::max(maxY, v.position.y);
            }
        r.size = Size(maxX - r.origin.x, maxY - r.origin.y);
        return r;
    };
    LayerColor* dim = LayerColor::create(Color4B(0, 0, 0, 128));
    scene->addChild(dim);
    frames(1);
    expectNear(bounds(), Rect(0, 0, 768, 1662.03f), 0.1f);

    dim->removeFromParentAndCleanup(true);
    LayerColor* corner = LayerColor::create(Color4B(255, 0, 0, 255), 10, 10);
    scene->addChild(corner);
    frames(1);
    expectNear(bounds(), Rect(0, 319.0f, 10, 10), 0.1f);

    std::vector<Vec2> seen;
    auto* listener = EventListenerTouchAllAtOnce::create();
    listener->onTouchesBegan = [&](const std::vector<Touch*>& ts, Event*) {
        for (Touch* t : ts) seen.push_back(t->getLocation());
    };
    director()->getEventDispatcher().addEventListenerWithSceneGraphPriority(listener, scene);
    director()->postTouches(TouchPhase::Began, {TouchPoint{1, Vec2(0, 0)}});
    frames(1);
    ASSERT_EQ(seen.size(), 1u);
    expectNear(seen[0], Vec2(0, 1343.0f), 0.1f);
    director()->postTouches(TouchPhase::Ended, {TouchPoint{1, Vec2(0, 0)}});
    frames(1);
}

TEST_F(DirectorTest, HostTouchesArriveInDesignPointsAtTheStartOfTheNextFrame) {
    director()->getView()->setFrameSize(Size(384, 512));
    Scene* scene = runScene();
    std::vector<Vec2> seen;
    auto* listener = EventListenerTouchAllAtOnce::create();
    listener->onTouchesBegan = [&](const std::vector<Touch*>& ts, Event*) {
        for (Touch* t : ts) seen.push_back(t->getLocation());
    };
    director()->getEventDispatcher().addEventListenerWithSceneGraphPriority(listener, scene);
    director()->postTouches(TouchPhase::Began, {TouchPoint{1, Vec2(100, 12)}});
    EXPECT_TRUE(seen.empty());
    frames(1);
    ASSERT_EQ(seen.size(), 1u);
    expectNear(seen[0], Vec2(200, 1000));
    director()->postTouches(TouchPhase::Ended, {TouchPoint{1, Vec2(100, 12)}});
    frames(1);
    EXPECT_EQ(director()->getActiveTouchCount(), 0u);
}

class Probe : public Node {
  public:
    static Probe* create(std::string name, std::string* trace) {
        auto* p = new Probe();
        p->name_ = std::move(name);
        p->trace_ = trace;
        p->autorelease();
        return p;
    }
    void onEnter() override {
        Node::onEnter();
        *trace_ += "+" + name_;
    }
    void onExit() override {
        *trace_ += "-" + name_;
        Node::onExit();
    }
    ~Probe() override { *trace_ += "~" + name_; }

  private:
    std::string name_;
    std::string* trace_ = nullptr;
};

TEST_F(DirectorTest, ReplacementWaitsForTheEndOfTheSchedulerStep) {
    Scene* first = runScene();
    first->addChild(Probe::create("A", &trace));
    Node* driver = Node::create();
    first->addChild(driver);
    // Two callbacks of the old scene in one frame: the replacement comes after both.
    driver->schedule(
        [&](float) {
            trace += "[swap]";
            Scene* second = Scene::create();
            second->addChild(Probe::create("B", &trace));
            director()->replaceScene(second);
            EXPECT_EQ(director()->getRunningScene(), first);
        },
        "swap");
    driver->schedule([&](float) { trace += "[after]"; }, "after");
    AutoreleasePool::current().drain();
    trace.clear();
    frames(1);
    EXPECT_EQ(trace, "[swap][after]-A~A+B");
    EXPECT_NE(director()->getRunningScene(), first);
    trace.clear();
    frames(2);
    EXPECT_EQ(trace, "");  // the old scene's callbacks are gone with it
}

TEST_F(DirectorTest, LastReplacementOfAFrameWins) {
    runScene();
    Scene* b = Scene::create();
    b->addChild(Probe::create("B", &trace));
    Scene* c = Scene::create();
    c->addChild(Probe::create("C", &trace));
    director()->replaceScene(b);
    director()->replaceScene(c);
    frames(1);
    EXPECT_EQ(director()->getRunningScene(), c);
    EXPECT_EQ(trace, "+C~B");
}

TEST_F(DirectorTest, AnimationLoopStopsAndRestartsWithoutCountingTheGap) {
    Scene* scene = runScene();
    double seen = 0;
    scene->schedule([&](float dt) { seen += dt; }, "t");
    EXPECT_DOUBLE_EQ(director()->getAnimationInterval(), 1.0 / 60.0);
    director()->mainLoop(100.0);  // the first frame after a start has no elapsed time
    director()->mainLoop(100.5);
    EXPECT_NEAR(seen, 0.5, 1e-6);
    director()->stopAnimation();
    const auto framesBefore = director()->getTotalFrames();
    director()->mainLoop(200.0);
    EXPECT_EQ(director()->getTotalFrames(), framesBefore);
    director()->startAnimation();
    director()->mainLoop(300.0);
    director()->mainLoop(300.25);
    EXPECT_NEAR(seen, 0.75, 1e-6);
}

TEST_F(DirectorTest, EndInsideAFrameTearsDownAfterIt) {
    Scene* scene = runScene();
    scene->addChild(Probe::create("A", &trace));
    scene->scheduleOnce([&](float) { director()->end(); }, 0, "quit");
    frames(1);
    EXPECT_TRUE(director()->isEnded());
    EXPECT_EQ(director()->getRunningScene(), nullptr);
    EXPECT_EQ(trace, "+A-A~A");
    frames(1);  // nothing runs any more
    EXPECT_EQ(director()->getTotalFrames(), 1u);
}

class TestApp : public Application {
  public:
    std::string trace;
    void initContextAttributes() override {
        ContextAttributes attrs;
        attrs.depthBits = 16;
        setContextAttributes(attrs);
    }
    bool applicationDidFinishLaunching() override {
        trace += "launch ";
        director()->setAnimationInterval(1.0 / 60.0);
        director()->runWithScene(Scene::create());
        return true;
    }
    void applicationDidEnterBackground() override {
        trace += "background ";
        director()->stopAnimation();
    }
    void applicationWillEnterForeground() override {
        trace += "foreground ";
        director()->startAnimation();
    }

  private:
    static Director* director() { return Director::getInstance(); }
};

TEST_F(DirectorTest, HostsDriveTheApplicationLifeCycle) {
    TestApp app;
    Application* host = Application::getInstance();
    ASSERT_EQ(host, &app);
    host->initContextAttributes();
    EXPECT_EQ(Application::getContextAttributes().depthBits, 16);
    EXPECT_EQ(Application::getContextAttributes().stencilBits, 8);
    ASSERT_TRUE(host->applicationDidFinishLaunching());
    EXPECT_NE(director()->getRunningScene(), nullptr);
    host->applicationDidEnterBackground();
    EXPECT_FALSE(director()->isAnimating());
    host->applicationWillEnterForeground();
    EXPECT_TRUE(director()->isAnimating());
    EXPECT_EQ(app.trace, "launch background foreground ");
    Application::setContextAttributes(ContextAttributes{});
}

}  // namespace
}  // namespace bw::test
