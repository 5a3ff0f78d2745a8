// Shared fixture for the effects tests: the engine fixture with the shipped content on the
// search paths, the main pack loaded, a null renderer, null audio over a memory store, the
// shared random generator seeded, and the effects and sound singletons made before the leak
// baseline (they live for the process and keep the pack's animation frames).
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "engine/FileUtils.h"
#include "engine/KeyValueStore.h"
#include "engine/Random.h"
#include "engine/SpriteFrame.h"
#include "engine/TextureCache.h"
#include "engine/backends/null/NullAudio.h"
#include "engine/backends/null/NullRenderer.h"
#include "fx/CommonEffect.h"
#include "fx/CommonSound.h"
#include "game/Common.h"
#include "tests/unit/engine/EngineFixture.h"

namespace fxtest {

using bw::test::sourceDir;

class FxTest : public bw::test::EngineTest {
  protected:
    void SetUp() override {
        bw::AudioEngine::setInstance(&audio);
        bw::KeyValueStore::setInstance(&store);
        // Kept for the whole program: the effect singleton's animations hold its frames.
        ASSERT_TRUE(bw::test::loadGameContent({"images_pack_0.plist"}, {}));
        sound = CommonSound::sharedSound();
        effect = CommonEffect::sharedEffect();
        CommonSound::_arrSoundPool.clear();
        bw::seedRandom(20261223);
        EngineTest::SetUp();
        director()->setRenderer(&renderer);
    }

    void TearDown() override {
        // Render-target work queued outside a frame holds its texture until it runs.
        renderer.beginFrame();
        renderer.endFrame();
        director()->setRenderer(nullptr);
        director()->reset();
        bw::AutoreleasePool::current().drain();
        // Particle textures come through the cache; the pack's texture lives on in its frames.
        bw::TextureCache::getInstance()->removeAllTextures();
        EngineTest::TearDown();
        Common::setCurrentSceneIdSource({});
        CommonSound::_arrSoundPool.clear();
        bw::KeyValueStore::setInstance(nullptr);
        bw::AudioEngine::setInstance(nullptr);
    }

    // The children of `parent` of one node type, in child order.
    template <class T>
    static std::vector<T*> childrenOf(const bw::Node* parent) {
        std::vector<T*> found;
        for (bw::Node* child : parent->getChildren())
            if (auto* typed = dynamic_cast<T*>(child)) found.push_back(typed);
        return found;
    }

    // Steps frames until `seconds` of frame time have passed.
    static void run(float seconds) { frames(static_cast<int>(seconds * 60.0f + 0.5f)); }

    bw::NullRenderer renderer;
    bw::NullAudioEngine audio;
    bw::MemoryStore store;
    CommonSound* sound = nullptr;
    CommonEffect* effect = nullptr;
};

}  // namespace fxtest
