// The benchmarks' playing field: the heaviest scenario's field as it is set up and kept, and the
// mean and 99th percentile of a run's frames.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "bench/GameBenchField.h"
#include "engine/Director.h"
#include "engine/Log.h"
#include "game/CommonGame.h"
#include "game/GameElement.h"
#include "game/GameWeapon.h"
#include "gameplay/GameManager.h"
#include "hosts/headless/HeadlessHost.h"

namespace {

// The heaviest field: 300 elements (5 % bosses, 30 % veterans, 30 % poisoned) and 100 weapons
// with laser beam, explosion, fork lightning and poison, at level 20, kept so while it plays.
TEST(GameBenchField, HeaviestFieldIsSetUpAndKept) {
    bw::setLogSink([](std::string_view) {});
    const bwbench::Scenario* heaviest = bwbench::findScenario("Heaviest");
    ASSERT_NE(heaviest, nullptr);
    bwhost::HeadlessHost host;
    bwhost::HeadlessHostDesc desc;
    desc.width = 768;
    desc.height = 1024;
    desc.makeApplication = [] { return std::make_unique<bwbench::GameBenchApp>(); };
    std::string error;
    ASSERT_TRUE(host.start(desc, error)) << error;
    host.step(bwbench::kFrameSeconds);
    bwbench::GameBenchField field(*heaviest);
    ASSERT_TRUE(field.attach());

    field.topUp();
    EXPECT_EQ(field.elements(), 300u);
    EXPECT_EQ(field.projectiles(), 100u);
    EXPECT_EQ(CommonGame::mLevel, 20);
    int bosses = 0, veterans = 0, poisoned = 0;
    for (const auto& e : CommonGame::gManager->getArrElements()) {
        bosses += e->getIsBoss();
        veterans += e->getIsElementVeteran();
        poisoned += e->getOnBadStatusPoison();
    }
    // Drawn at random: within about four standard deviations of 15, 90 and 90 of 300.
    EXPECT_GE(bosses, 3);
    EXPECT_LE(bosses, 30);
    EXPECT_GE(veterans, 60);
    EXPECT_LE(veterans, 120);
    EXPECT_GE(poisoned, 60);
    EXPECT_LE(poisoned, 120);
    std::vector<std::int32_t> skills = CommonGame::gManager->curWeapon->getStatSpecials();
    std::sort(skills.begin(), skills.end());
    std::vector<std::int32_t> wanted = {GameWeapon::kSkillLaserBeam, GameWeapon::kSkillExplosion,
                                        GameWeapon::kSkillForkLightning, GameWeapon::kSkillPoison};
    std::sort(wanted.begin(), wanted.end());
    EXPECT_EQ(skills, wanted);

    // A second of play: hits land and draw, the game goes on, every frame starts full again.
    for (int i = 0; i < 60; ++i) {
        field.topUp();
        ASSERT_GE(field.elements(), 300u) << "frame " << i;
        ASSERT_EQ(field.projectiles(), 100u) << "frame " << i;
        host.step(bwbench::kFrameSeconds);
    }
    EXPECT_FALSE(CommonGame::isOver);
    EXPECT_GT(bw::Director::getInstance()->getRenderStats().drawCalls, 0u);
    EXPECT_GT(bw::Director::getInstance()->getLastFrameSeconds(), 0.0);
}

std::vector<double> repeat(std::vector<std::pair<int, double>> runs) {
    std::vector<double> ms;
    for (const auto& [count, value] : runs) ms.insert(ms.end(), count, value);
    return ms;
}

// p99 is the nearest rank: the smallest frame time that 99 % of the frames do not exceed.
TEST(FrameTimes, MeanAndNearestRankP99) {
    struct Case {
        const char* what;
        std::vector<double> ms;
        double mean, p99;
    };
    std::vector<double> ramp;
    for (int i = 1; i <= 100; ++i) ramp.push_back(i);
    const Case cases[] = {
        {"one frame", {5}, 5, 5},
        {"1 to 100 ms", ramp, 50.5, 99},
        {"2 slow frames of 200 are the slowest 1 %", repeat({{198, 1}, {2, 100}}), 1.99, 1},
        {"3 slow frames of 200 are more than 1 %", repeat({{197, 1}, {3, 100}}), 2.485, 100},
        {"of 30 frames the slowest", repeat({{29, 2}, {1, 32}}), 3, 32},
    };
    for (const Case& c : cases) {
        bwbench::FrameTimes times;
        for (std::size_t i = 0; i < c.ms.size(); ++i) times.add(c.ms[i] / 1000.0, i % 3, 300, 100);
        const bwbench::FrameTimes::Summary s = times.summary();
        EXPECT_EQ(s.frames, c.ms.size()) << c.what;
        EXPECT_NEAR(s.meanMs, c.mean, 1e-9) << c.what;
        EXPECT_NEAR(s.p99Ms, c.p99, 1e-9) << c.what;
    }
}

TEST(FrameTimes, DrawCallsAndPopulationPerFrame) {
    bwbench::FrameTimes times;
    EXPECT_EQ(times.summary().frames, 0u);
    EXPECT_EQ(times.summary().meanMs, 0);
    times.add(0.010, 300, 310, 100);
    times.add(0.020, 400, 330, 98);
    const bwbench::FrameTimes::Summary s = times.summary();
    EXPECT_DOUBLE_EQ(s.drawCalls, 350);
    EXPECT_EQ(s.maxDrawCalls, 400u);
    EXPECT_DOUBLE_EQ(s.elements, 320);
    EXPECT_DOUBLE_EQ(s.projectiles, 99);
}

}  // namespace
