// Actions: their curves, sequences to the exact frame, spawns, repeats, eases, tags, clones,
// custom interval actions and actions that remove their own node.
#include "EngineFixture.h"
#include "engine/ActionEase.h"
#include "engine/ActionInstant.h"
#include "engine/ActionInterval.h"
#include "engine/Node.h"

namespace bw::test {
namespace {

// Runs actions on nodes of a scene, steps the Director a known number of frames, then compares the
// nodes, the callbacks and the live object count with expected values or with a second node. An
// action moves on only while frames() runs, so the number and length of the frames decide the
// results. Callbacks write to locals of the test body, which therefore have to outlive the frames
// that call them. The custom action near the end shows how a subclass shares its work between
// startWithTarget(), update() and stop().
class ActionTest : public SceneTest {
  protected:
    std::uint64_t frame() const { return director()->getTotalFrames(); }
};

// The expected frame is the summed delay times 60: 0.25 s gives 15, three times 0.1 s gives 18,
// two halves give 60. Splitting a wait into several delays must not cost an extra frame.
TEST_F(ActionTest, SequenceCallbackAndDelayedCallFireInTheExactFrame) {
    struct Case {
        const char* name;
        std::vector<float> delays;
        std::uint64_t frame;  // at 1/60 s per frame
    };
    for (const Case& c :
         {Case{"quarter second", {0.25f}, 15}, Case{"three tenths", {0.1f, 0.1f, 0.1f}, 18},
          Case{"one second in halves", {0.5f, 0.5f}, 60}}) {
        SCOPED_TRACE(c.name);
        Node* node = addNode();
        std::uint64_t firedAt = 0;
        std::vector<FiniteTimeAction*> steps;
        for (float d : c.delays) steps.push_back(DelayTime::create(d));
        steps.push_back(CallFunc::create([&] { firedAt = frame(); }));
        // A delayed call of the whole wait is the same sequence in one action.
        float wait = 0;
        for (float d : c.delays) wait += d;
        std::uint64_t delayedAt = 0;
        int delayedCalls = 0;
        // The Director's frame count keeps growing from case to case, so both callbacks are
        // measured from here.
        const std::uint64_t start = frame();
        node->runAction(Sequence::create(steps));
        addNode()->runAction(DelayedCall::create(wait, [&] {
            delayedAt = frame();
            ++delayedCalls;
        }));
        // Goes past the longest wait of 60 frames, so every callback has run before the locals it
        // writes to go out of scope. The spare frames would also show a delayed call that fires
        // twice.
        frames(70);
        EXPECT_EQ(firedAt - start, c.frame);
        EXPECT_EQ(delayedAt - start, c.frame);
        EXPECT_EQ(delayedCalls, 1);
    }
}

// After the first 0.25 s frame two delays are over and 0.05 s of the third is used. A sequence
// that dropped the remainder at each step would need a frame per delay and fire in the third frame
// at the earliest.
TEST_F(ActionTest, SequenceCarriesTheRemainderOfAFrameIntoTheNextStep) {
    Node* node = addNode();
    std::uint64_t firedAt = 0;
    const std::uint64_t start = frame();
    node->runAction(
        Sequence::create({DelayTime::create(0.1f), DelayTime::create(0.1f), DelayTime::create(0.1f),
                          CallFunc::create([&] { firedAt = frame(); })}));
    // 0.3 s in all: reached in the second quarter-second frame, not one step per frame.
    frames(4, 0.25f);
    EXPECT_EQ(firedAt - start, 2u);

    Node* mover = addNode();
    mover->runAction(
        Sequence::create({MoveBy::create(0.1f, Vec2(100, 0)), MoveBy::create(0.4f, Vec2(0, 100))}));
    // The second move gets 0.25 - 0.1 = 0.15 s, and 0.15 / 0.4 of its 100 points is 37.5.
    frames(1, 0.25f);
    // First move done, and 0.15 of the second one's 0.4 s already applied.
    expectNear(mover->getPosition(), Vec2(100, 37.5f));
}

// The three durations differ on purpose: the fade ends after 0.5 s and the turn after 0.75 s, and
// both must hold their end values while the move runs on to 1 s.
TEST_F(ActionTest, SpawnedActionsMoveLikeSeparatelyRunOnes) {
    Node* spawned = addNode();
    Node* separate = addNode();
    spawned->runAction(Spawn::create(
        {MoveBy::create(1.0f, Vec2(0, 100)), FadeOut::create(0.5f), RotateBy::create(0.75f, 90)}));
    separate->runAction(MoveBy::create(1.0f, Vec2(0, 100)));
    separate->runAction(FadeOut::create(0.5f));
    separate->runAction(RotateBy::create(0.75f, 90));
    // One second is 60 frames; the extra one leaves room for rounding before the running actions
    // are counted. The checks are asserts, so the test stops at the first frame that differs.
    for (int i = 0; i < 61; ++i) {
        frames(1);
        ASSERT_NEAR(spawned->getPositionY(), separate->getPositionY(), 1e-3f) << "frame " << i;
        ASSERT_EQ(spawned->getOpacity(), separate->getOpacity()) << "frame " << i;
        ASSERT_NEAR(spawned->getRotation(), separate->getRotation(), 1e-3f) << "frame " << i;
    }
    EXPECT_EQ(spawned->getNumberOfRunningActions(), 0u);
    EXPECT_NEAR(spawned->getPositionY(), 100.0f, 1e-3f);
}

TEST_F(ActionTest, CurvesAtHalfTime) {
    struct Case {
        const char* name;
        std::function<FiniteTimeAction*()> make;
        std::function<void(Node*)> check;
    };
    // Expected values follow from the start state set in the loop below. A jump from y 20 with
    // height 80 peaks at 100. From 320 degrees, 10 is 50 ahead the short way, so half is 25, while
    // a turn by 1080 is not shortened. Tinting 255 towards 0 gives 127.5, cut to 127. Ease rate 2
    // turns 0.5 into 0.25, hence 25 of 100 points.
    const Case cases[] = {
        {"move to", [] { return MoveTo::create(1, Vec2(110, 60)); },
         [](Node* n) { expectNear(n->getPosition(), Vec2(60, 40)); }},
        {"one jump peaks halfway", [] { return JumpTo::create(1, Vec2(110, 20), 80, 1); },
         [](Node* n) { expectNear(n->getPosition(), Vec2(60, 100)); }},
        {"two jumps touch down halfway", [] { return JumpTo::create(1, Vec2(10, 20), 80, 2); },
         [](Node* n) { expectNear(n->getPosition(), Vec2(10, 20)); }},
        {"scale to", [] { return ScaleTo::create(1, 3, 0); },
         [](Node* n) {
             // The axes run separately: 1 to 3 is at 2 and 1 to 0 is at 0.5.
             EXPECT_FLOAT_EQ(n->getScaleX(), 2.0f);
             EXPECT_FLOAT_EQ(n->getScaleY(), 0.5f);
         }},
        {"rotate to goes the short way", [] { return RotateTo::create(1, 10); },
         [](Node* n) { EXPECT_NEAR(n->getRotation(), 320.0f + 25.0f, 1e-3f); }},
        {"rotate by", [] { return RotateBy::create(1, 1080); },
         [](Node* n) { EXPECT_NEAR(n->getRotation(), 320.0f + 540.0f, 1e-3f); }},
        {"tint to", [] { return TintTo::create(1, 0, 255, 0); },
         [](Node* n) { EXPECT_EQ(n->getColor(), Color3B(127, 191, 127)); }},
        {"fade to", [] { return FadeTo::create(1, 55); },
         [](Node* n) { EXPECT_EQ(n->getOpacity(), 155); }},
        {"ease in rate 2", [] { return EaseIn::create(MoveBy::create(1, Vec2(100, 0)), 2); },
         [](Node* n) { EXPECT_NEAR(n->getPositionX(), 10.0f + 25.0f, 1e-3f); }},
        {"back in pulls back first",
         [] { return Sequence::create({EaseBackIn::create(MoveBy::create(4, Vec2(100, 0)))}); },
         [](Node* n) { EXPECT_LT(n->getPositionX(), 10.0f); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Node* n = addNode();
        // Changing any start value here changes the expected numbers in the table.
        n->setPosition(10, 20);
        n->setRotation(320);
        n->setScale(1, 1);
        n->setColor(Color3B(255, 127, 255));
        n->setOpacity(255);
        n->runAction(c.make());
        // This is half time for the actions of 1 s, but only an eighth of the 4 s back ease, early
        // enough for it to be still behind its start.
        frames(1, 0.5f);
        c.check(n);
    }
}

// Rate 1 leaves the time fraction as it is, so wrapping a composite in the ease must change
// nothing. A difference would mean that the composite splits its time differently when another
// action drives it.
TEST_F(ActionTest, CompositesDrivenThroughALinearEaseMatchThePlainOnes) {
    using Make = std::function<ActionInterval*()>;
    const std::pair<const char*, Make> cases[] = {
        {"sequence",
         [] {
             return Sequence::create({MoveBy::create(0.3f, Vec2(90, 0)), DelayTime::create(0.1f),
                                      MoveBy::create(0.2f, Vec2(0, 40))});
         }},
        {"spawn",
         [] {
             return Spawn::create({MoveBy::create(0.5f, Vec2(50, 0)), RotateBy::create(0.25f, 90)});
         }},
    };
    for (const auto& [name, make] : cases) {
        SCOPED_TRACE(name);
        Node* plain = addNode();
        Node* eased = addNode();
        // Each node gets its own action from a new call of make(), as a running action belongs to
        // one target.
        plain->runAction(make());
        eased->runAction(EaseIn::create(make(), 1.0f));
        // The sequence lasts 0.6 s, or 36 frames, and the spawn 0.5 s, or 30, so both end inside
        // the loop.
        for (int i = 0; i < 40; ++i) {
            frames(1);
            ASSERT_NEAR(plain->getPositionX(), eased->getPositionX(), 1e-3f) << "frame " << i;
            ASSERT_NEAR(plain->getPositionY(), eased->getPositionY(), 1e-3f) << "frame " << i;
            ASSERT_NEAR(plain->getRotation(), eased->getRotation(), 1e-3f) << "frame " << i;
        }
        EXPECT_EQ(eased->getNumberOfRunningActions(), 0u);
    }
}

TEST_F(ActionTest, EndsExactlyOnTargetAndZeroDurationIsImmediate) {
    Node* a = addNode();
    a->runAction(EaseBackIn::create(JumpTo::create(0.3f, Vec2(50, 70), 40, 3)));
    // 0.3 s is 18 frames, plus one spare. The ease and the three jumps both leave the straight
    // path, yet the last update has to land on the target.
    frames(19);
    expectNear(a->getPosition(), Vec2(50, 70));
    EXPECT_EQ(a->getNumberOfRunningActions(), 0u);

    Node* b = addNode();
    b->runAction(MoveTo::create(0, Vec2(5, 6)));
    // One frame is enough for a zero duration to reach its target and leave the running list, with
    // no division by the duration showing up in the position.
    frames(1);
    expectNear(b->getPosition(), Vec2(5, 6));
    EXPECT_EQ(b->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionTest, InstantActions) {
    Node* n = addNode();
    Node* seen = nullptr;
    // Instant steps take no time, so all three run in the same frame, in order.
    n->runAction(Sequence::create({Hide::create(), Place::create(Vec2(3, 4)),
                                   CallFuncN::create([&](Node* target) { seen = target; })}));
    frames(1);
    EXPECT_FALSE(n->isVisible());
    expectNear(n->getPosition(), Vec2(3, 4));
    EXPECT_EQ(seen, n);
    n->runAction(Show::create());
    frames(1);
    EXPECT_TRUE(n->isVisible());
}

TEST_F(ActionTest, StopByTagLeavesTheOthersRunning) {
    Node* n = addNode();
    Action* pulse = RepeatForever::create(
        Sequence::create({ScaleTo::create(0.1f, 2), ScaleTo::create(0.1f, 1)}));
    pulse->setTag(1000);
    n->runAction(pulse);
    // runAction() hands back the action, which lets the tag be set after the start.
    n->runAction(MoveBy::create(1, Vec2(60, 0)))->setTag(7);
    EXPECT_EQ(n->getActionByTag(1000), pulse);
    // Three frames are 0.05 s, halfway through the first 0.1 s pulse, so the scale is caught
    // between 1 and 2 and any further pulsing would show.
    frames(3);
    n->stopActionByTag(1000);
    n->stopActionByTag(4242);  // no such tag: nothing happens
    EXPECT_EQ(n->getActionByTag(1000), nullptr);
    const float scale = n->getScale();
    frames(3);
    EXPECT_FLOAT_EQ(n->getScale(), scale);
    // The move was never stopped: six frames are 0.1 s, and 60 points per second give 6.
    EXPECT_NEAR(n->getPositionX(), 6.0f, 1e-3f);
    n->stopAllActions();
    EXPECT_EQ(n->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionTest, RepeatForeverCarriesOvershootAcrossRounds) {
    Node* n = addNode();
    int calls = 0;
    n->runAction(RepeatForever::create(
        Sequence::create({DelayTime::create(0.1f), CallFunc::create([&] { ++calls; })})));
    // One second holds ten rounds of 0.1 s, so a 0.25 s frame has to finish more than one round
    // and pass on what is left. One round per frame would give only 4 calls.
    frames(4, 0.25f);
    EXPECT_EQ(calls, 10);
}

TEST_F(ActionTest, ClonesRunIndependently) {
    // The RefPtr keeps the pattern alive across the frames, which empty the autorelease pool.
    RefPtr<Sequence> cached(
        Sequence::create({MoveBy::create(0.5f, Vec2(100, 0)), RemoveSelf::create()}));
    RefPtr<Node> a(addNode());  // kept to look at after it removes itself
    Node* b = addNode();
    a->runAction(cached->clone());
    frames(15);
    // Starts 15 frames after the first clone, so at frame 30 one clone is done with its 0.5 s and
    // the other is halfway, at 50.
    b->runAction(cached->clone());
    frames(15);
    EXPECT_EQ(a->getParent(), nullptr);  // finished and removed
    EXPECT_NEAR(b->getPositionX(), 50.0f, 1e-3f);
    EXPECT_EQ(cached->getTarget(), nullptr);  // the cached original never ran
}

TEST_F(ActionTest, NodeRemovedByItsOwnActionGoesCleanly) {
    // Taken before any node or action is made, so equality at the end covers all of them.
    const long before = Ref::liveCount();
    Node* n = addNode();
    Node* child = Node::create();
    n->addChild(child);
    int ticks = 0;
    child->schedule([&](float) { ++ticks; }, "tick");
    n->runAction(RotateBy::create(1, 90));
    bool after = false;
    n->runAction(Sequence::create(
        {DelayTime::create(0.1f), RemoveSelf::create(), CallFunc::create([&] { after = true; })}));
    AutoreleasePool::current().drain();  // the scene holds the only reference
    // The node and its child are freed in the sixth frame, so neither pointer may be used
    // afterwards. The removal comes before the child's callback of that frame, which is why only 5
    // ticks are counted.
    frames(6);
    EXPECT_EQ(scene_->getChildrenCount(), 0u);
    EXPECT_FALSE(after);  // cleanup stopped the rest of its own sequence
    EXPECT_EQ(ticks, 5);
    EXPECT_EQ(Ref::liveCount(), before);  // node, child and every action are gone
}

TEST_F(ActionTest, CallbackMayStopItsOwnSequence) {
    Node* n = addNode();
    bool second = false;
    // The sequence is stopped from inside its own step, so it has to survive until the callback
    // returns and then not go on to the next one.
    n->runAction(Sequence::create({CallFuncN::create([](Node* t) { t->stopAllActions(); }),
                                   CallFunc::create([&] { second = true; })}));
    frames(2);
    EXPECT_FALSE(second);
    EXPECT_EQ(n->getNumberOfRunningActions(), 0u);
}

// Shakes its target and puts it back where it started when it stops.
class Wobble : public ActionInterval {
  public:
    // The counter belongs to the caller and must outlive the action and its clones. The new object
    // is autoreleased, so a caller who wants to keep it has to retain it.
    static Wobble* create(float duration, int* stops) {
        auto* w = new Wobble(duration, stops);
        w->autorelease();
        return w;
    }
    // A clone adds to the same counter but reads its own origin when it starts.
    Wobble* clone() const override { return create(duration_, stops_); }
    // The origin is read at the start, not at creation, because the node may have moved in
    // between.
    void startWithTarget(Node* target) override {
        ActionInterval::startWithTarget(target);
        origin_ = target->getPosition();
    }
    // Offsets are taken from the origin, so they do not add up over frames. At t = 0 the offset is
    // (5, -5) and at t = 1 it is (0, -5): the curve itself never returns to the origin, and stop()
    // has to do it.
    void update(float t) override { target_->setPosition(origin_ + Vec2(5 * (1 - t), -5)); }
    // Runs both at the natural end and on an early stop. The target is used before the base class
    // ends the run.
    void stop() override {
        target_->setPosition(origin_);
        ++*stops_;
        ActionInterval::stop();
    }

  private:
    Wobble(float d, int* stops) : ActionInterval(d), stops_(stops) {}
    Vec2 origin_;
    int* stops_;
};

TEST_F(ActionTest, CustomIntervalActionStartsUpdatesAndStops) {
    int stops = 0;
    Node* finished = addNode();
    finished->setPosition(100, 100);
    finished->runAction(Wobble::create(0.5f, &stops));
    frames(1);
    EXPECT_NE(finished->getPosition(), Vec2(100, 100));
    // With the frame above this makes 30 frames, exactly 0.5 s.
    frames(29);
    EXPECT_EQ(stops, 1);
    expectNear(finished->getPosition(), Vec2(100, 100));

    Node* interrupted = addNode();
    interrupted->setPosition(7, 8);
    // Ten seconds cannot run out in two frames, so the second count can only come from
    // stopActionByTag().
    interrupted->runAction(Wobble::create(10, &stops))->setTag(3);
    frames(2);
    interrupted->stopActionByTag(3);
    EXPECT_EQ(stops, 2);
    expectNear(interrupted->getPosition(), Vec2(7, 8));
}

}  // namespace
}  // namespace bw::test
