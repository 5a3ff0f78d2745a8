// The sound manager over the null audio backend: the pool tick plays each queued name once in
// byte order and empties the pool, the sound and music switches gate every play, and the tick
// lives and pauses with the layer it was scheduled on.
#include <gtest/gtest.h>

#include "engine/KeyValueStore.h"
#include "engine/Scene.h"
#include "engine/backends/null/NullAudio.h"
#include "fx/CommonSound.h"
#include "game/CommonStorage.h"
#include "tests/unit/engine/EngineFixture.h"

namespace {

using bw::AudioCall;
using Names = std::vector<std::string>;

class SoundTest : public bw::test::EngineTest {
  protected:
    void SetUp() override {
        bw::AudioEngine::setInstance(&audio);
        bw::KeyValueStore::setInstance(&store);
        sound = CommonSound::sharedSound();  // the process-wide Ref, made before the leak baseline
        CommonSound::_arrSoundPool.clear();
        EngineTest::SetUp();
        scene = runScene();
        layer = bw::Layer::create();
        scene->addChild(layer, 0, 4);
        sound->initSoundPoolListener(layer);
    }
    void TearDown() override {
        EngineTest::TearDown();
        CommonSound::_arrSoundPool.clear();
        bw::KeyValueStore::setInstance(nullptr);
        bw::AudioEngine::setInstance(nullptr);
    }

    // Steps whole frames until just past the next 0.1 s tick.
    void tick() { frames(6); }

    bw::NullAudioEngine audio;
    bw::MemoryStore store;
    CommonSound* sound = nullptr;
    bw::Scene* scene = nullptr;
    bw::Layer* layer = nullptr;
};

TEST_F(SoundTest, APoolTickPlaysEachNameOnceInSortedOrderAndEmptiesThePool) {
    for (int i = 0; i < 10; ++i) sound->addToSoundPool("element_hit.mp3");
    sound->addToSoundPool("skill_laser.mp3");
    sound->addToSoundPool("element_fall.mp3");
    sound->addToSoundPool("element_hit.mp3");
    frames(5);
    EXPECT_TRUE(audio.effectsPlayed().empty()) << "nothing plays before the tick";
    frames(1);
    EXPECT_EQ(audio.effectsPlayed(),
              (Names{"element_fall.mp3", "element_hit.mp3", "skill_laser.mp3"}));
    EXPECT_TRUE(CommonSound::_arrSoundPool.empty());
    for (const auto& r : audio.requests(AudioCall::PlayEffect)) {
        EXPECT_FALSE(r.effect.loop);
        EXPECT_EQ(r.effect.pitch, 1.0f);
        EXPECT_EQ(r.effect.pan, 0.0f);
        EXPECT_EQ(r.effect.gain, 1.0f);
    }

    audio.clearRequests();
    tick();
    EXPECT_TRUE(audio.effectsPlayed().empty()) << "an empty pool plays nothing";
    sound->addToSoundPool("element_hit.mp3");
    tick();
    EXPECT_EQ(audio.effectsPlayed(), (Names{"element_hit.mp3"})) << "each window starts afresh";
}

TEST_F(SoundTest, WithSoundOffThePoolStillEmptiesAndNothingPlays) {
    CommonStorage::sharedStorage()->setSound(false);
    sound->addToSoundPool("element_hit.mp3");
    sound->addToSoundPool("weapon_fly.mp3");
    sound->playEffect("click.mp3");
    sound->playEffectStr("click.mp3");
    tick();
    EXPECT_TRUE(CommonSound::_arrSoundPool.empty());
    EXPECT_TRUE(audio.effectsPlayed().empty());

    // Switching back on counts from the next call; what was dropped stays dropped.
    CommonStorage::sharedStorage()->setSound(true);
    tick();
    EXPECT_TRUE(audio.effectsPlayed().empty());
    sound->playEffectStr("click.mp3");
    EXPECT_EQ(audio.effectsPlayed(), (Names{"click.mp3"}));
}

TEST_F(SoundTest, WithMusicOffTheTrackStaysSilentUntilSwitchedOn) {
    CommonStorage::sharedStorage()->setMusic(false);
    sound->playBg("background.mp3");
    sound->playBgOnce("background.mp3");
    sound->resumeBg();
    EXPECT_TRUE(audio.requests(AudioCall::PlayMusic).empty());
    EXPECT_TRUE(audio.requests(AudioCall::ResumeMusic).empty());
    EXPECT_FALSE(sound->isPlayingBg());

    CommonStorage::sharedStorage()->setMusic(true);
    sound->playBg("background.mp3");
    EXPECT_TRUE(sound->isPlayingBg());
    sound->pauseBg();
    EXPECT_FALSE(sound->isPlayingBg());
    sound->resumeBg();
    EXPECT_TRUE(sound->isPlayingBg());

    // The menu's toggle: off stops the track, on starts it again from the beginning.
    CommonStorage::sharedStorage()->setMusic(false);
    sound->stopBg();
    EXPECT_FALSE(sound->isPlayingBg());
    EXPECT_EQ(audio.requests(AudioCall::StopMusic).size(), 1u) << "stopped, not paused";
    EXPECT_EQ(audio.requests(AudioCall::PauseMusic).size(), 1u) << "only the pause above";
    CommonStorage::sharedStorage()->setMusic(true);
    sound->playBg("background.mp3");
    const auto plays = audio.requests(AudioCall::PlayMusic);
    ASSERT_EQ(plays.size(), 2u);
    EXPECT_TRUE(plays[1].loop);
    EXPECT_EQ(plays[1].file, "background.mp3");
    EXPECT_TRUE(audio.isMusicLooping());

    sound->playBgOnce("game_over.mp3");
    EXPECT_FALSE(audio.isMusicLooping());
}

TEST_F(SoundTest, TheTickBelongsToItsLayer) {
    sound->addToSoundPool("element_hit.mp3");
    layer->pause();
    tick();
    tick();
    EXPECT_TRUE(audio.effectsPlayed().empty()) << "a paused layer holds the pool";
    EXPECT_EQ(CommonSound::_arrSoundPool.size(), 1u);
    layer->resume();
    tick();
    EXPECT_EQ(audio.effectsPlayed(), (Names{"element_hit.mp3"}));

    // The next scene has no tick yet (a loading screen): names wait and play once when a
    // scene with a tick arrives.
    director()->replaceScene(bw::Scene::create());
    frames(1);
    audio.clearRequests();
    sound->addToSoundPool("element_fall.mp3");
    sound->addToSoundPool("element_fall.mp3");
    tick();
    tick();
    EXPECT_TRUE(audio.effectsPlayed().empty());
    bw::Layer* next = bw::Layer::create();
    director()->getRunningScene()->addChild(next, 0, 4);
    sound->initSoundPoolListener(next);
    tick();
    EXPECT_EQ(audio.effectsPlayed(), (Names{"element_fall.mp3"}));
}

TEST_F(SoundTest, PreloadingAndVolumesReachTheAudioEngine) {
    sound->preloadEffect("click.mp3");
    sound->preloadBg("background.mp3");
    EXPECT_TRUE(audio.isPreloaded("click.mp3")) << "a name is passed on unchanged";
    EXPECT_TRUE(audio.isPreloaded("background.mp3"));
    sound->setMusicVolume(0.25f);
    sound->setSoundVolume(0.5f);
    EXPECT_EQ(audio.getMusicVolume(), 0.25f);
    EXPECT_EQ(audio.getEffectsVolume(), 0.5f);
    sound->stopEffects();
    EXPECT_EQ(audio.requests(AudioCall::StopAllEffects).size(), 1u);
    EXPECT_EQ(sound->_getFullPath("click.mp3"), "click.mp3");
}

}  // namespace
