// The frame pacing of the hosts, on a faked clock: the game steps at its animation interval
// whatever the refresh rate, keeps to real time, and does not replay a stall.
#include <gtest/gtest.h>

#include <cmath>

#include "hosts/FramePacer.h"

namespace {

using bwhost::FramePacer;

struct Refreshes {
    int refreshes = 0;
    int steps = 0;
    double gameTime = 0;  // the sum of the steps' dt
    double longestStep = 0;
};

// `seconds` of refreshes at `hz`, each a little late or early by `jitter` seconds in turn.
Refreshes refreshFor(FramePacer& pacer, double& now, double hz, double seconds, double interval,
                     double jitter = 0) {
    Refreshes run;
    const int n = static_cast<int>(std::lround(seconds * hz));
    const double start = now;
    for (int i = 1; i <= n; ++i) {
        now = start + i / hz;
        const double t = now + (i % 2 ? jitter : -jitter);
        const FramePacer::Step step = pacer.onRefresh(t, interval);
        ++run.refreshes;
        if (!step.run) continue;
        ++run.steps;
        run.gameTime += step.dt;
        run.longestStep = std::max(run.longestStep, step.dt);
    }
    return run;
}

TEST(FramePacer, StepsSixtyTimesASecondWhateverTheRefreshRate) {
    const double interval = 1.0 / 60;
    const struct {
        double hz;
        double jitter;
    } screens[] = {{60, 0}, {60, 0.002}, {120, 0}, {120, 0.001}, {144, 0}, {144, 0.001}, {240, 0}};
    for (const auto& screen : screens) {
        FramePacer pacer;
        double now = 100;
        EXPECT_TRUE(pacer.onRefresh(now, interval).run) << "the first refresh draws at once";
        const Refreshes run = refreshFor(pacer, now, screen.hz, 10, interval, screen.jitter);
        SCOPED_TRACE(testing::Message() << screen.hz << " Hz, jitter " << screen.jitter);
        EXPECT_NEAR(run.steps, 600, 2);
        EXPECT_NEAR(run.gameTime, 10.0, 2 * interval) << "the game keeps to real time";
        EXPECT_NEAR(run.longestStep, interval, 1e-9) << "one interval a step, never more";
    }
}

TEST(FramePacer, SkipsTheRefreshesBetweenSteps) {
    const double interval = 1.0 / 60;
    FramePacer pacer;
    double now = 0;
    pacer.onRefresh(now, interval);
    for (int i = 1; i <= 20; ++i)
        EXPECT_EQ(pacer.onRefresh(i / 120.0, interval).run, i % 2 == 0) << "refresh " << i;
}

TEST(FramePacer, ASlowScreenStepsWholeIntervalsAndAStallIsNotReplayed) {
    const double interval = 1.0 / 60;
    FramePacer pacer;
    double now = 0;
    pacer.onRefresh(now, interval);
    // A device that manages 30 refreshes a second: two intervals a step, still real time.
    const Refreshes slow = refreshFor(pacer, now, 30, 4, interval);
    EXPECT_EQ(slow.steps, 120);
    EXPECT_NEAR(slow.gameTime, 4.0, 1e-6);

    // A three-second stall: one step of at most four intervals, then back to one a refresh.
    now += 3;
    const FramePacer::Step afterStall = pacer.onRefresh(now, interval);
    EXPECT_TRUE(afterStall.run);
    EXPECT_NEAR(afterStall.dt, 4 * interval, 1e-9);
    const Refreshes after = refreshFor(pacer, now, 60, 1, interval);
    EXPECT_NEAR(after.longestStep, interval, 1e-9) << "the stall's time is dropped";
    EXPECT_NEAR(after.gameTime, 1.0, 2 * interval);
}

TEST(FramePacer, FollowsTheGamesIntervalAndRestartsAfterTheBackground) {
    FramePacer pacer;
    double now = 0;
    pacer.onRefresh(now, 1.0 / 30);
    const Refreshes thirty = refreshFor(pacer, now, 120, 2, 1.0 / 30);
    EXPECT_NEAR(thirty.steps, 60, 1);

    // Hidden for a minute: the loop stops, and the first refresh back moves nothing.
    pacer.reset();
    now += 60;
    const FramePacer::Step back = pacer.onRefresh(now, 1.0 / 60);
    EXPECT_TRUE(back.run);
    EXPECT_EQ(back.dt, 0);
    const Refreshes after = refreshFor(pacer, now, 60, 1, 1.0 / 60);
    EXPECT_NEAR(after.gameTime, 1.0, 2.0 / 60);
}

}  // namespace
