/*
 * Reads the system clock, which can jump when adjusted, as seconds: 1500000 microseconds become
 * 1.5.
 */
#include "engine/Clock.h"

#include <chrono>

namespace bw {

double wallClockSeconds() {
    using namespace std::chrono;
    const auto us = duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
    return static_cast<double>(us) / 1e6;
}

}  // namespace bw
