// FrameTimes: the simulator's timing figures in constant memory, however long it runs. A
// running mean, and a histogram of logarithmic bins (each 1 % wider than the one below, from
// 0.1 microseconds to 100 seconds) that gives a percentile to within 1 %.
#pragma once

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>

class FrameTimes {
  public:
    static constexpr double kLowestMs = 1e-4;
    static constexpr double kGrowth = 1.01;
    static constexpr std::size_t kBins = 2100;  // 1e-4 * 1.01^2100 is past 1e5 ms

    void add(double ms) {
        ++count_;
        mean_ += (ms - mean_) / static_cast<double>(count_);
        ++bins_[binOf(ms)];
    }

    std::int64_t count() const { return count_; }
    double mean() const { return count_ ? mean_ : 0.0; }

    // The smallest time at least a share `p` of the frames took no longer than (the middle of
    // its bin); 0 with no frames.
    double percentile(double p) const {
        if (count_ == 0) return 0;
        const auto wanted = static_cast<std::int64_t>(std::ceil(p * static_cast<double>(count_)));
        std::int64_t seen = 0;
        for (std::size_t i = 0; i < kBins; ++i) {
            seen += bins_[i];
            if (seen >= wanted && bins_[i] > 0)
                return i == 0 ? kLowestMs / 2 : kLowestMs * std::pow(kGrowth, i - 0.5);
        }
        return kLowestMs * std::pow(kGrowth, kBins - 1);
    }

  private:
    // Bin 0 holds everything below kLowestMs; bin i (i >= 1) holds [low·g^(i-1), low·g^i).
    static std::size_t binOf(double ms) {
        if (!(ms >= kLowestMs)) return 0;
        const double i = std::floor(std::log(ms / kLowestMs) / std::log(kGrowth)) + 1;
        return i >= kBins - 1 ? kBins - 1 : static_cast<std::size_t>(i);
    }

    std::int64_t count_ = 0;
    double mean_ = 0;
    std::array<std::int64_t, kBins> bins_{};
};
