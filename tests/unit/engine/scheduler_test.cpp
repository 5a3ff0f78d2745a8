// The scheduler: per-frame, interval and one-shot callbacks, their order, and changes made
// from inside a callback.
#include "EngineFixture.h"
#include "engine/ActionInstant.h"
#include "engine/ActionInterval.h"
#include "engine/Node.h"

namespace bw::test {
namespace {

class SchedulerTest : public SceneTest {};

TEST_F(SchedulerTest, CallbacksOfOneNodeRunInSchedulingOrderEveryFrame) {
    Node* layer = addNode();
    Node* other = addNode();
    std::string trace;
    other->schedule([&](float) { trace += 'x'; }, "other");
    // Keys deliberately not in alphabetical order.
    const std::vector<std::string> keys = {"update", "spawn", "status", "hit", "info", "clean"};
    for (std::size_t i = 0; i < keys.size(); ++i)
        layer->schedule([&trace, i](float) { trace += static_cast<char>('1' + i); }, keys[i]);
    frames(3);
    EXPECT_EQ(trace, "x123456x123456x123456");
    EXPECT_EQ(director()->getScheduler().keysForTarget(layer), keys);

    // Unscheduling all and scheduling again keeps the layer's place among targets.
    trace.clear();
    layer->unscheduleAllCallbacks();
    layer->schedule([&](float) { trace += 'L'; }, "again");
    frames(1);
    EXPECT_EQ(trace, "xL");
}

TEST_F(SchedulerTest, TenthOfASecondIntervalUnderSixtyFramesASecond) {
    Node* layer = addNode();
    std::vector<std::uint64_t> firedAt;
    std::vector<float> reported;
    layer->schedule(
        [&](float dt) {
            firedAt.push_back(director()->getTotalFrames());
            reported.push_back(dt);
        },
        0.1f, "pool");
    const std::uint64_t start = director()->getTotalFrames();
    frames(60);
    ASSERT_EQ(firedAt.size(), 10u);
    for (std::size_t i = 0; i < firedAt.size(); ++i) {
        EXPECT_EQ(firedAt[i] - start, 6 * (i + 1)) << "call " << i;
        EXPECT_NEAR(reported[i], 0.1f, 1e-4f);
    }
    // A long frame fires once, not in a burst.
    frames(1, 0.5f);
    EXPECT_EQ(firedAt.size(), 11u);
}

TEST_F(SchedulerTest, OneShotFiresOnceAfterItsDelay) {
    Node* layer = addNode();
    int calls = 0;
    std::uint64_t at = 0;
    layer->scheduleOnce(
        [&](float) {
            ++calls;
            at = director()->getTotalFrames();
        },
        3.0f, "start");
    const std::uint64_t start = director()->getTotalFrames();
    frames(179);
    EXPECT_EQ(calls, 0);
    frames(1);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(at - start, 180u);
    EXPECT_FALSE(layer->isScheduled("start"));
    frames(200);
    EXPECT_EQ(calls, 1);
}

// The time a frame overshoots the delay counts toward the first interval, so the calls keep
// the phase "delay + k × interval": call k lands on the first frame whose end time reaches it.
TEST_F(SchedulerTest, DelayedRepeatingTimerKeepsItsPhase) {
    struct Case {
        const char* name;
        float dt;
        TimerDesc desc;
        std::vector<std::uint64_t> expected;  // frames of the calls, counted from 1
    };
    const Case cases[] = {
        // 0.04, 0.11, 0.18 s are 1.2, 3.3, 5.4 frames
        {"30 fps", 1.0f / 30.0f, {0.07f, 3, 0.04f}, {2, 4, 6}},
        // 2.4, 6.6, 10.8 frames
        {"60 fps", 1.0f / 60.0f, {0.07f, 3, 0.04f}, {3, 7, 11}},
        // 5.76, 15.84, 25.92 frames
        {"144 fps", 1.0f / 144.0f, {0.07f, 3, 0.04f}, {6, 16, 26}},
        // after 0.5 s, every 0.25 s: 0.5, 0.75, 1.0, 1.25 s are 7.1, 10.7, 14.3, 17.9 frames
        {"0.07 s frames", 0.07f, {0.25f, 4, 0.5f}, {8, 11, 15, 18}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Node* node = addNode();
        std::vector<std::uint64_t> firedAt;
        const std::uint64_t start = director()->getTotalFrames();
        node->schedule([&](float) { firedAt.push_back(director()->getTotalFrames() - start); },
                       c.desc, "timer");
        frames(40, c.dt);
        EXPECT_EQ(firedAt, c.expected);
        EXPECT_FALSE(node->isScheduled("timer"));  // the call count ran out
        node->removeFromParent();
    }
}

TEST_F(SchedulerTest, ChangesFromInsideACallbackAreSafe) {
    Node* self = addNode();
    Node* victim = addNode();
    int selfCalls = 0, victimCalls = 0, lateCalls = 0;
    self->schedule(
        [&](float) {
            ++selfCalls;
            self->unschedule("self");
            victim->removeFromParentAndCleanup(true);  // the last reference goes here
            self->schedule([&](float) { ++lateCalls; }, "late");
        },
        "self");
    victim->schedule([&](float) { ++victimCalls; }, "victim");
    AutoreleasePool::current().drain();  // the scene holds the only references now
    frames(1);
    EXPECT_EQ(selfCalls, 1);
    EXPECT_EQ(victimCalls, 0);
    EXPECT_EQ(lateCalls, 0);  // scheduled during the pass: starts next frame
    frames(2);
    EXPECT_EQ(selfCalls, 1);
    EXPECT_EQ(lateCalls, 2);
}

TEST_F(SchedulerTest, NodeRemovingItselfInItsOwnCallbackLivesToTheEndOfTheCall) {
    Node* node = addNode();
    bool reachedEnd = false;
    node->schedule(
        [&, node](float) {
            node->removeFromParentAndCleanup(true);
            // Still a valid object: the scheduler holds it for the call.
            reachedEnd = node->getParent() == nullptr;
        },
        "bye");
    AutoreleasePool::current().drain();
    frames(1);
    EXPECT_TRUE(reachedEnd);
    EXPECT_EQ(scene_->getChildrenCount(), 0u);
}

TEST_F(SchedulerTest, SchedulingAKeyAgainReplacesIt) {
    Node* node = addNode();
    std::string trace;
    node->schedule([&](float) { trace += 'a'; }, "k");
    node->schedule([&](float) { trace += 'b'; }, "k");
    frames(2);
    EXPECT_EQ(trace, "bb");
}

TEST_F(SchedulerTest, ActionsRunBeforeCallbacksInAFrame) {
    Node* node = addNode();
    std::string trace;
    node->schedule([&](float) { trace += 'S'; }, "s");
    node->runAction(RepeatForever::create(CallFunc::create([&] { trace += 'A'; })));
    frames(2);
    EXPECT_EQ(trace, "ASAS");
}

TEST_F(SchedulerTest, UpdateCallsTheVirtualStep) {
    struct Counter : Node {
        int steps = 0;
        float total = 0;
        void update(float dt) override {
            ++steps;
            total += dt;
        }
    };
    auto* counter = new Counter();
    counter->autorelease();
    scene_->addChild(counter);
    counter->scheduleUpdate();
    frames(4, 0.25f);
    EXPECT_EQ(counter->steps, 4);
    EXPECT_FLOAT_EQ(counter->total, 1.0f);
    counter->unscheduleUpdate();
    frames(1);
    EXPECT_EQ(counter->steps, 4);
}

// The soak run counts live callbacks and actions at every game's start to find leaks, so the
// counts must drop the moment a callback or action is gone, in or out of a frame.
TEST_F(SchedulerTest, LiveCountsOfCallbacksAndActionsOverAllTargets) {
    Scheduler& scheduler = director()->getScheduler();
    ActionManager& actions = director()->getActionManager();
    const std::size_t timersBefore = scheduler.getTimerCount();
    const std::size_t actionsBefore = actions.getRunningActionCount();

    Node* a = addNode();
    Node* b = addNode();
    a->schedule([](float) {}, "tick");
    a->scheduleOnce([](float) {}, 0.05f, "once");
    b->schedule([b](float) { b->unschedule("self"); }, "self");  // gone during the walk
    b->schedule([](float) {}, "stay");
    a->runAction(MoveBy::create(0.05f, Vec2(10, 0)));  // three frames
    b->runAction(RepeatForever::create(MoveBy::create(1, Vec2(1, 0))));
    EXPECT_EQ(scheduler.getTimerCount(), timersBefore + 4);
    EXPECT_EQ(actions.getRunningActionCount(), actionsBefore + 2);

    frames(1);  // "self" unscheduled itself
    EXPECT_EQ(scheduler.getTimerCount(), timersBefore + 3);
    frames(3);  // the one-shot fired, the move ended
    EXPECT_EQ(scheduler.getTimerCount(), timersBefore + 2);
    EXPECT_EQ(actions.getRunningActionCount(), actionsBefore + 1);

    b->removeFromParentAndCleanup(true);
    a->removeFromParentAndCleanup(true);
    EXPECT_EQ(scheduler.getTimerCount(), timersBefore);
    EXPECT_EQ(actions.getRunningActionCount(), actionsBefore);
}

}  // namespace
}  // namespace bw::test
