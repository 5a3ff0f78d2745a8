// The engine fixture with the shipped content on the search paths and the main pack loaded (the
// game's three fonts too where asked), a null renderer, null audio over a memory store, the
// shared random generator seeded, and the effects and sound singletons made before the leak
// baseline (they live for the process and keep the pack's animation frames). The effects tests
// and the headless game build on it.
#pragma once

#include <gtest/gtest.h>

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

namespace bw::test {

class ContentTest : public EngineTest {
  protected:
    // `fonts`: the default, yellow and white bitmap fonts as well.
    explicit ContentTest(bool fonts = false) : fonts_(fonts) {}

    void SetUp() override {
        AudioEngine::setInstance(&audio);
        KeyValueStore::setInstance(&store);
        // Pack, fonts and the two singletons live for the whole program.
        ASSERT_TRUE(fonts_ ? loadGameContent({"images_pack_0.plist"},
                                             {"font_default.fnt", "font_yellow.fnt", "font_white.fnt"})
                           : loadGameContent({"images_pack_0.plist"}, {}));
        sound = CommonSound::sharedSound();
        effect = CommonEffect::sharedEffect();
        CommonSound::_arrSoundPool.clear();
        seedRandom(20261223);
        EngineTest::SetUp();
        director()->setRenderer(&renderer);
    }

    void TearDown() override {
        // Render-target work queued outside a frame holds its texture until it runs.
        renderer.beginFrame();
        renderer.endFrame();
        director()->setRenderer(nullptr);
        director()->reset();
        AutoreleasePool::current().drain();
        // Particle textures come through the cache; the pack's texture lives on in its frames.
        TextureCache::getInstance()->removeAllTextures();
        EngineTest::TearDown();
        Common::setCurrentSceneIdSource({});
        CommonSound::_arrSoundPool.clear();
        KeyValueStore::setInstance(nullptr);
        AudioEngine::setInstance(nullptr);
    }

    NullRenderer renderer;
    NullAudioEngine audio;
    MemoryStore store;
    CommonSound* sound = nullptr;
    CommonEffect* effect = nullptr;

  private:
    bool fonts_;
};

}  // namespace bw::test
