// Shared fixture for the platform tests: the engine fixture with null audio over a memory
// store, the shared random generator seeded, and a host that records every call the game makes
// to the host class (registered under the exact names and signatures the host offers). The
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

// The host class's methods as the host offers them, written out here so that a wrong name or
// signature on the game's side misses the host.
struct HostMethodDecl {
    const char* name;
    const char* signature;
};
inline constexpr HostMethodDecl kHostSide[] = {
    {"openURL", "(Ljava/lang/String;)V"},
    {"vibrate", "()V"},
    {"checkAdBanner", "()V"},
    {"showAdBanner", "(Ljava/lang/String;)V"},
    {"initAdPopup", "(Ljava/lang/String;)V"},
    {"showAdPopup", "()V"},
    {"initGameCenter", "()V"},
    {"submitScore", "(Ljava/lang/String;Ljava/lang/String;)V"},
    {"showLeaderBoard", "(Ljava/lang/String;)V"},
    {"setGameScreen", "(Ljava/lang/String;Ljava/lang/String;)V"},
    {"showAchievements", "()V"},
    {"submitAchievement", "(Ljava/lang/String;Ljava/lang/String;)V"},
    {"sendMessage", "(Ljava/lang/String;)V"},
    {"startMultiplayer", "(Ljava/lang/String;Ljava/lang/String;)V"},
    {"startMultiplayerQuickGame", "(Ljava/lang/String;Ljava/lang/String;)V"},
    {"endMultiplayer", "()V"},
    {"acceptInviteToRoom", "()V"},
    {"declineInviteToRoom", "()V"},
    {"openPendingInvitationBox", "()V"},
};
inline constexpr const char* kHostClassName = "com/tarnvale/source/Main";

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

    void registerHost() {
        for (const HostMethodDecl& m : kHostSide) {
            const std::string name = m.name;
            bw::HostMethods::getInstance()->registerStaticMethod(
                kHostClassName, m.name, m.signature,
                [this, name](const std::vector<std::string>& args) {
                    calls.push_back({name, args});
                });
        }
    }

    static std::size_t liveHostRefs() {
        return bw::HostMethods::getInstance()->getEnv()->localRefCount();
    }

    bw::NullAudioEngine audio;
    bw::MemoryStore store;
    std::vector<HostCall> calls;
};

}  // namespace platformtest
