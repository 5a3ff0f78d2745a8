// The game's one-object actions against the engine's own sequences they stand for, on twin
// nodes, frame for frame. The move-then-call: where the node is, when the call comes, other
// motion of the node joining the move, a call that stops its own action, a move of no length.
// The removal after a wait or a fade: the opacity, the frame of the removal. The pending calls:
// the frame of each call, waits asked for between frames and during the action pass. The tint
// pulse: the colour every frame and the frame of the call.
#include <gtest/gtest.h>

#include <iterator>

#include "engine/ActionInstant.h"
#include "engine/ActionInterval.h"
#include "engine/Node.h"
#include "game/MoveToThenCall.h"
#include "game/PendingCalls.h"
#include "game/RemoveAfter.h"
#include "game/TintPulse.h"
#include "tests/unit/engine/EngineFixture.h"

namespace {

using bw::Vec2;

class GameActionsTest : public bw::test::SceneTest {
  protected:
    // Runs both for `frameCount` frames of uneven length (or all `evenStep` long), checking
    // they agree after each.
    void compare(float duration, Vec2 to, bool nudge, int frameCount, float evenStep = 0) {
        bw::Node* ours = addNode();
        bw::Node* twin = addNode();
        for (bw::Node* n : {ours, twin}) n->setPosition(100, 900);
        int oursCalls = 0, twinCalls = 0;
        ours->runAction(MoveToThenCall::create(duration, to, [&] { ++oursCalls; }));
        twin->runAction(bw::Sequence::create(
            {bw::MoveTo::create(duration, to), bw::CallFunc::create([&] { ++twinCalls; })}));
        if (nudge)  // something else moves the node meanwhile
            for (bw::Node* n : {ours, twin}) n->runAction(bw::MoveBy::create(0.3f, Vec2(40, -25)));
        const float steps[] = {1 / 60.0f, 0.05f, 0.0001f, 0.37f, 1 / 30.0f, 0.016f};
        for (int frame = 0; frame < frameCount; ++frame) {
            frames(1, evenStep > 0 ? evenStep : steps[frame % std::size(steps)]);
            ASSERT_EQ(ours->getPosition(), twin->getPosition()) << "frame " << frame;
            ASSERT_EQ(oursCalls, twinCalls) << "frame " << frame;
            ASSERT_EQ(ours->getNumberOfRunningActions(), twin->getNumberOfRunningActions())
                << "frame " << frame;
        }
        EXPECT_EQ(oursCalls, 1);
        EXPECT_EQ(ours->getPosition(), to + (nudge ? Vec2(40, -25) : Vec2()));
    }
};

TEST_F(GameActionsTest, MovesAndCallsFrameForFrameAsAMoveToThenACallFunc) {
    compare(0.8f, Vec2(500, 20), false, 40);
    compare(0.8f, Vec2(500, 20), true, 40);
    compare(0.0f, Vec2(3, 4), false, 3);
    // Three frames of 0.1 s add up to a hair under 0.3 s: the move ends in the third.
    compare(0.3f, Vec2(3, 4), false, 4, 0.1f);
}

TEST_F(GameActionsTest, ACallThatStopsItsOwnMoveEndsIt) {
    bw::Node* node = addNode();
    const int tag = 10;
    auto* move = MoveToThenCall::create(0.1f, Vec2(50, 50), [&] { node->stopActionByTag(tag); });
    move->setTag(tag);
    node->runAction(move);
    frames(10);
    EXPECT_EQ(node->getPosition(), Vec2(50, 50));
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

TEST_F(GameActionsTest, RemoveAfterFadesAndGoesAsAFadeOutOrAWaitThenARemoveSelf) {
    const float steps[] = {1 / 60.0f, 0.05f, 0.0001f, 0.37f, 1 / 30.0f, 0.016f};
    struct Case {
        float duration;
        bool fade;
        float evenStep;  // 0: the uneven steps above
    };
    // Three frames of 0.1 s add up to a hair under 0.3 s: the removal comes in the third.
    for (const Case& c : {Case{0.9f, true, 0}, Case{0.9f, false, 0}, Case{0.3f, true, 0.1f},
                          Case{0.0f, true, 0}}) {
        bw::Node* ours = addNode();
        bw::Node* twin = addNode();
        bw::RefPtr<bw::Node> holdOurs(ours), holdTwin(twin);
        for (bw::Node* n : {ours, twin}) n->setOpacity(200);  // the fade starts from here
        ours->runAction(RemoveAfter::create(c.duration, c.fade));
        bw::FiniteTimeAction* wait = c.fade ? static_cast<bw::FiniteTimeAction*>(
                                                  bw::FadeOut::create(c.duration))
                                            : bw::DelayTime::create(c.duration);
        twin->runAction(bw::Sequence::create({wait, bw::RemoveSelf::create()}));
        int frame = 0;
        for (; twin->getParent() && frame < 100; ++frame) {
            frames(1, c.evenStep > 0 ? c.evenStep : steps[frame % std::size(steps)]);
            ASSERT_EQ(ours->getOpacity(), twin->getOpacity()) << c.duration << " frame " << frame;
            ASSERT_EQ(ours->getParent(), twin->getParent()) << c.duration << " frame " << frame;
        }
        EXPECT_EQ(ours->getParent(), nullptr) << c.duration;
        EXPECT_EQ(ours->getNumberOfRunningActions(), 0u) << c.duration;
    }
}

TEST_F(GameActionsTest, PendingCallsComeInTheFramesTheirDelayedCallsWould) {
    // The driver's calls run inside the action pass, before the other two nodes' actions
    // (its entry comes first: it has an action first, and keeps one).
    bw::Node* driver = addNode();
    bw::Node* ours = addNode();
    bw::Node* twin = addNode();
    driver->runAction(bw::DelayTime::create(1000.0f));
    int oursCalls = 0, twinCalls = 0;
    bw::RefPtr<PendingCalls> pending(PendingCalls::create([&] { ++oursCalls; }));
    auto ask = [&](float wait) {
        if (pending->getTarget() != ours) {
            pending = PendingCalls::create([&] { ++oursCalls; });
            pending->add(wait);
            ours->runAction(pending.get());
        } else {
            pending->add(wait);
        }
        twin->runAction(bw::DelayedCall::create(wait, [&] { ++twinCalls; }));
    };
    const float steps[] = {1 / 60.0f, 0.05f, 0.0001f, 0.37f, 1 / 30.0f, 0.016f, 0.1f};
    for (int frame = 0; frame < 60; ++frame) {
        if (frame % 3 == 0) ask(0.5f);                      // between frames
        if (frame % 7 == 2) ask(0.3f);                      // a shorter wait behind a longer
        if (frame == 9 || frame == 40) ask(0.0f);           // no wait at all
        if (frame % 5 == 1)                                 // during the next pass
            driver->runAction(bw::DelayedCall::create(0.0f, [&] { ask(0.2f); }));
        frames(1, steps[frame % std::size(steps)]);
        ASSERT_EQ(oursCalls, twinCalls) << "frame " << frame;
    }
    frames(60);
    EXPECT_EQ(oursCalls, twinCalls);
    EXPECT_GT(oursCalls, 30);
    EXPECT_EQ(ours->getNumberOfRunningActions(), 0u) << "done once nothing waits";
}

TEST_F(GameActionsTest, TintPulseTintsAndCallsAsTwoTintTosThenACallFunc) {
    const float steps[] = {1 / 60.0f, 0.05f, 0.0001f, 0.37f, 1 / 30.0f, 0.016f};
    struct Case {
        float first, second;
        float evenStep;  // 0: the uneven steps above
    };
    // 0.25 s then 0.25 s at 60 frames a second, as a hit's flash runs; tints of no time.
    for (const Case& c : {Case{0.25f, 0.25f, 1 / 60.0f}, Case{0.25f, 0.25f, 0}, Case{0.4f, 0.1f, 0},
                          Case{0.0f, 0.0f, 0}}) {
        bw::Node* ours = addNode();
        bw::Node* twin = addNode();
        for (bw::Node* n : {ours, twin}) n->setColor(bw::Color3B(30, 200, 90));
        const bw::Color3B red(255, 0, 0), white(255, 255, 255);
        int oursCalls = 0, twinCalls = 0;
        ours->runAction(TintPulse::create(c.first, red, c.second, white, [&] { ++oursCalls; }));
        twin->runAction(bw::Sequence::create({bw::TintTo::create(c.first, red.r, red.g, red.b),
                                              bw::TintTo::create(c.second, white.r, white.g, white.b),
                                              bw::CallFunc::create([&] { ++twinCalls; })}));
        for (int frame = 0; frame < 40; ++frame) {
            frames(1, c.evenStep > 0 ? c.evenStep : steps[frame % std::size(steps)]);
            ASSERT_EQ(ours->getColor(), twin->getColor()) << c.first << " frame " << frame;
            ASSERT_EQ(oursCalls, twinCalls) << c.first << " frame " << frame;
        }
        EXPECT_EQ(oursCalls, 1);
        EXPECT_EQ(ours->getColor(), white);
        EXPECT_EQ(ours->getNumberOfRunningActions(), 0u);
    }
}

}  // namespace
