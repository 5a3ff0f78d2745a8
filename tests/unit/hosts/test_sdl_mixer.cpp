// The SDL2_mixer backend on SDL's dummy audio driver: music states, effects, missing files.
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "engine/backends/sdl_mixer/SdlMixerAudio.h"

namespace {

class SdlMixerTest : public ::testing::Test {
  protected:
    // SDL reads the driver's name when audio is opened, so it is set here and each test builds its
    // SdlMixerAudio in its own body: a fixture member would be constructed before SetUp runs.
    // Without BW_SOURCE_DIR the content is looked for under the working directory.
    void SetUp() override {
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        const char* root = std::getenv("BW_SOURCE_DIR");
        bw::FileUtils::getInstance()->setResourceRoot(std::string(root ? root : ".") + "/content");
        bw::FileUtils::getInstance()->setSearchPaths({"sounds", "musics"});
    }
};

TEST_F(SdlMixerTest, MusicPlaysPausesResumesAndStops) {
    bw::SdlMixerAudio audio;
    ASSERT_TRUE(audio.isOpen());
    audio.playMusic("background.mp3", true);
    EXPECT_TRUE(audio.isMusicPlaying());
    audio.pauseMusic();
    // Paused music counts as not playing, just like stopped music; only the resume below tells the
    // two apart.
    EXPECT_FALSE(audio.isMusicPlaying());
    audio.resumeMusic();
    EXPECT_TRUE(audio.isMusicPlaying());
    // Volumes are held to at most 1, so 2.0 reads back as 1.0.
    audio.setMusicVolume(2.0f);
    EXPECT_EQ(audio.getMusicVolume(), 1.0f);
    audio.stopMusic();
    EXPECT_FALSE(audio.isMusicPlaying());
}

TEST_F(SdlMixerTest, EffectsPlayAndMissingFilesAreReportedOnce) {
    bw::SdlMixerAudio audio;
    ASSERT_TRUE(audio.isOpen());
    // An id of 0 means that nothing was played.
    EXPECT_NE(audio.playEffect("click.mp3", {}), 0u);
    bw::EffectDesc looped;
    looped.loop = true;
    looped.pan = -0.5f;
    looped.gain = 0.3f;
    EXPECT_NE(audio.playEffect("click.mp3", looped), 0u);
    audio.setEffectsVolume(0.5f);
    EXPECT_EQ(audio.getEffectsVolume(), 0.5f);

    // Capturing starts only now, so the log holds nothing from the plays above.
    bw::ScopedLogCapture log;
    EXPECT_EQ(audio.playEffect("no_such_sound.mp3", {}), 0u);
    EXPECT_EQ(audio.playEffect("no_such_sound.mp3", {}), 0u);
    // Each matching line adds 1, so two failed plays of the same file must still total 1.
    int reports = 0;
    for (const std::string& line : log.lines())
        reports += line.find("cannot load effect 'no_such_sound.mp3'") != std::string::npos;
    EXPECT_EQ(reports, 1);

    // Only the log is checked here, not the returned ids, and repeated reports would pass too.
    bw::EffectDesc pitched;
    pitched.pitch = 1.5f;
    audio.playEffect("click.mp3", pitched);
    audio.playEffect("click.mp3", pitched);
    EXPECT_TRUE(log.contains("cannot change pitch"));
    audio.stopAllEffects();
}

}  // namespace
