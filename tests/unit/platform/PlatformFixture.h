// Shared fixture for the platform tests: the engine fixture with null audio over a memory
// store, the shared random generator seeded, and a host that records every call the game makes
// to the host class (registered from the hosts' own table of names and signatures). The
// sound and wrapper singletons are made before the leak baseline (they live for the process).
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/HostMethods.h"
#include "engine/KeyValueStore.h"
#include "engine/Random.h"
#include "engine/backends/null/NullAudio.h"
#include "fx/CommonSound.h"
#include "hosts/HostMethodTable.h"
#include "platform/CommonJavaWrapper.h"
#include "platform/CommonPlatform.h"
#include "tests/unit/engine/EngineFixture.h"

namespace platformtest {

struct HostCall {
    std::string method;
    std::vector<std::string> args;
    bool operator==(const HostCall&) const = default;
};

inline void PrintTo(const HostCall& c, std::ostream* os) {
    *os << c.method << "(";
    for (std::size_t i = 0; i < c.args.size(); ++i) *os << (i ? ", \"" : "\"") << c.args[i] << "\"";
    *os << ")";
}

class PlatformTest : public bw::test::EngineTest {
  protected:
    void SetUp() override {
        bw::AudioEngine::setInstance(&audio);
        bw::KeyValueStore::setInstance(&store);
        CommonSound::sharedSound();
        CommonJavaWrapper::sharedJavaWrapper();
        CommonPlatform::sharedPlatform();
        bw::seedRandom(20260114);
        registerHost();
        EngineTest::SetUp();
    }

    void TearDown() override {
        EngineTest::TearDown();
        bw::HostMethods::getInstance()->unregisterAll();
        bw::HostMethods::getInstance()->getEnv()->releaseLocalRefs();
        CommonJavaWrapper::setLinks({});
        bw::KeyValueStore::setInstance(nullptr);
        bw::AudioEngine::setInstance(nullptr);
    }

    // Every method under the name and signature the hosts offer it: a wrong one on the game's
    // side misses the host.
    void registerHost() {
        bwhost::registerHostMethods(
            [this](const std::string& method, const std::vector<std::string>& args) {
                calls.push_back({method, args});
            });
    }

    static std::size_t liveHostRefs() {
        return bw::HostMethods::getInstance()->getEnv()->localRefCount();
    }

    bw::NullAudioEngine audio;
    bw::MemoryStore store;
    std::vector<HostCall> calls;
};

}  // namespace platformtest
