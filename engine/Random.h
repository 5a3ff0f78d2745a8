// The process-wide random engine: one 32-bit Mersenne Twister, seeded from the system's random
// device on first use. Tools and tests pin it with seedRandom() (the hosts' --seed flag).
// Not thread-safe: everything that draws runs on the main thread.
#pragma once

#include <cstdint>
#include <random>

namespace bw {

// The shared generator; seeded from std::random_device the first time it is asked for.
std::mt19937& randomEngine();

// Re-seeds the shared generator; every later draw follows from this seed.
void seedRandom(std::uint32_t seed);

}  // namespace bw
