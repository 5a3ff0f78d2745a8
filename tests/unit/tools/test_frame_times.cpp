// The simulator's timing figures: the mean exact, the 99th percentile within the 1 % its bins
// are wide, over spreads of frame times a game shows (steady, a long tail, one huge spike).
#include "tools/sim/FrameTimes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

namespace {

TEST(FrameTimes, MeanExactAndP99WithinOnePercent) {
    struct Case {
        const char* name;
        std::vector<double> ms;
    };
    std::mt19937 random(5);
    std::vector<double> steady, tail, spike;
    std::normal_distribution<double> around(0.9, 0.05);
    std::exponential_distribution<double> exp(10.0);
    for (int i = 0; i < 100000; ++i) {
        steady.push_back(std::max(0.0, around(random)));
        tail.push_back(0.02 + exp(random));
        spike.push_back(i == 500 ? 30000.0 : 0.04);
    }
    const Case cases[] = {{"steady", steady}, {"long tail", tail}, {"one spike", spike}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FrameTimes times;
        double sum = 0;
        for (double ms : c.ms) {
            times.add(ms);
            sum += ms;
        }
        std::vector<double> sorted = c.ms;
        std::sort(sorted.begin(), sorted.end());
        const double p99 = sorted[static_cast<std::size_t>(std::ceil(0.99 * sorted.size())) - 1];
        EXPECT_EQ(times.count(), static_cast<std::int64_t>(c.ms.size()));
        EXPECT_NEAR(times.mean(), sum / c.ms.size(), 1e-9 * std::max(1.0, sum / c.ms.size()));
        EXPECT_NEAR(times.percentile(0.99), p99, 0.01 * p99);
        EXPECT_NEAR(times.percentile(1.0), sorted.back(), 0.01 * sorted.back());
    }
    FrameTimes none;
    EXPECT_EQ(none.mean(), 0);
    EXPECT_EQ(none.percentile(0.99), 0);
}

}  // namespace
