// The shared Mersenne Twister. Lazily seeded so a tool can pin it before the first draw.
#include "engine/Random.h"

#include <optional>

namespace bw {
namespace {
std::optional<std::mt19937>& storage() {
    static std::optional<std::mt19937> engine;
    return engine;
}
}  // namespace

std::mt19937& randomEngine() {
    auto& engine = storage();
    if (!engine) {
        std::random_device device;
        engine.emplace(device());
    }
    return *engine;
}

void seedRandom(std::uint32_t seed) {
    storage().emplace(seed);
}

}  // namespace bw
