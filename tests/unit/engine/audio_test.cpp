// The audio interface through the null backend: the music channel's states, effect requests as
// asked, clamped volumes, and the silent stand-in before a host installs a backend.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/Audio.h"
#include "engine/backends/null/NullAudio.h"

namespace bw::test {
namespace {

// Drives the null audio backend as a music state machine and as a log of requests, then installs
// it behind AudioEngine::getInstance() and takes it out again. The first two tests each use an
// engine object of their own, so nothing passes between them. The last one changes the shared
// instance and must restore it before its local engine goes away.
TEST(NullAudio, MusicMovesThroughPlayPauseResumeAndStop) {
    NullAudioEngine audio;
    // Every row runs on the same engine and lists the state expected after it, so a row depends on
    // those before it and the order matters. Pause and resume change nothing unless music is
    // playing or paused respectively.
    struct Step {
        const char* what;
        void (*run)(NullAudioEngine&);
        bool playing;
        bool paused;
    } steps[] = {
        {"resume with nothing paused", [](NullAudioEngine& a) { a.resumeMusic(); }, false, false},
        {"play once", [](NullAudioEngine& a) { a.playMusic("background.mp3", false); }, true,
         false},
        {"pause", [](NullAudioEngine& a) { a.pauseMusic(); }, false, true},
        {"pause again", [](NullAudioEngine& a) { a.pauseMusic(); }, false, true},
        {"resume", [](NullAudioEngine& a) { a.resumeMusic(); }, true, false},
        {"stop", [](NullAudioEngine& a) { a.stopMusic(); }, false, false},
        {"resume after stop", [](NullAudioEngine& a) { a.resumeMusic(); }, false, false},
        {"pause when stopped", [](NullAudioEngine& a) { a.pauseMusic(); }, false, false},
        {"play looping", [](NullAudioEngine& a) { a.playMusic("menu.mp3", true); }, true, false},
        {"pause", [](NullAudioEngine& a) { a.pauseMusic(); }, false, true},
        {"play replaces paused", [](NullAudioEngine& a) { a.playMusic("b.mp3", true); }, true,
         false},
    };
    for (const auto& step : steps) {
        step.run(audio);
        EXPECT_EQ(audio.isMusicPlaying(), step.playing) << step.what;
        EXPECT_EQ(audio.isMusicPaused(), step.paused) << step.what;
    }
    // The last play request replaces the paused track together with its file and loop flag.
    EXPECT_EQ(audio.getMusicFile(), "b.mp3");
    EXPECT_TRUE(audio.isMusicLooping());

    const auto plays = audio.requests(AudioCall::PlayMusic);
    ASSERT_EQ(plays.size(), 3u);
    EXPECT_EQ(plays[0].file, "background.mp3");
    EXPECT_FALSE(plays[0].loop);
    EXPECT_TRUE(plays[1].loop);
    // Each row makes one call, and calls without effect, such as resuming with nothing paused, are
    // logged too. The state queries in the loop are not.
    EXPECT_EQ(audio.requests().size(), std::size(steps)) << "every call is recorded";
}

TEST(NullAudio, RecordsEffectsAsAskedAndClampsVolumes) {
    NullAudioEngine audio;
    audio.preloadEffect("click.mp3");
    EXPECT_TRUE(audio.isPreloaded("click.mp3"));
    EXPECT_FALSE(audio.isPreloaded("element_hit.mp3"));

    const EffectId a = audio.playEffect("click.mp3");
    const EffectId b =
        audio.playEffect("element_hit.mp3", {.loop = true, .pitch = 1.5f, .pan = -0.5f, .gain = 2});
    EXPECT_NE(a, 0u);
    EXPECT_NE(a, b);
    audio.stopAllEffects();
    // The list is a history, so stopping all effects does not empty it. The second file plays
    // although it was never preloaded.
    EXPECT_EQ(audio.effectsPlayed(), (std::vector<std::string>{"click.mp3", "element_hit.mp3"}));
    const auto played = audio.requests(AudioCall::PlayEffect);
    // Without options an effect plays once, at pitch 1 and gain 1.
    EXPECT_FALSE(played[0].effect.loop);
    EXPECT_EQ(played[0].effect.pitch, 1.0f);
    EXPECT_EQ(played[0].effect.gain, 1.0f);
    EXPECT_TRUE(played[1].effect.loop);
    EXPECT_EQ(played[1].effect.pan, -0.5f);
    // Unlike the two volumes below, an effect's gain is not held to 0..1.
    EXPECT_EQ(played[1].effect.gain, 2.0f) << "recorded as asked";
    EXPECT_EQ(audio.requests(AudioCall::StopAllEffects).size(), 1u);

    struct Case {
        float asked, kept;
    } volumes[] = {{0.25f, 0.25f}, {-1, 0}, {7, 1}, {std::nanf(""), 0}, {1, 1}, {0, 0}};
    // Volumes are held to 0..1: -1 becomes 0 and 7 becomes 1. Not-a-number becomes 0, which needs
    // its own care, since every ordered comparison with it is false and a plain clamp would let it
    // through.
    for (const auto& v : volumes) {
        audio.setMusicVolume(v.asked);
        audio.setEffectsVolume(v.asked);
        EXPECT_EQ(audio.getMusicVolume(), v.kept) << v.asked;
        EXPECT_EQ(audio.getEffectsVolume(), v.kept) << v.asked;
    }

    audio.clearRequests();
    EXPECT_TRUE(audio.requests().empty());
    EXPECT_TRUE(audio.isPreloaded("click.mp3")) << "clearing the log keeps the state";
}

TEST(AudioEngine, ASilentStandInServesUntilAHostInstallsABackend) {
    AudioEngine* standIn = AudioEngine::getInstance();
    ASSERT_NE(standIn, nullptr);
    standIn->playMusic("background.mp3", true);
    EXPECT_FALSE(standIn->isMusicPlaying());
    EXPECT_EQ(standIn->playEffect("click.mp3"), 0u);

    NullAudioEngine audio;
    AudioEngine::setInstance(&audio);
    EXPECT_EQ(AudioEngine::getInstance(), &audio);
    AudioEngine::getInstance()->playEffect("click.mp3");
    EXPECT_EQ(audio.effectsPlayed().size(), 1u);
    AudioEngine::setInstance(nullptr);
    EXPECT_EQ(AudioEngine::getInstance(), standIn);
}

}  // namespace
}  // namespace bw::test
