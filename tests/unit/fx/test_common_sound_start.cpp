// The sound manager's first use, alone in its own program so that the singleton is made here:
// making it sets the music and the effects volume to full.
#include <gtest/gtest.h>

#include "engine/KeyValueStore.h"
#include "engine/backends/null/NullAudio.h"
#include "fx/CommonSound.h"

namespace {

TEST(SoundStart, TheFirstUseSetsBothVolumesToFull) {
    bw::NullAudioEngine audio;
    bw::MemoryStore store;
    bw::AudioEngine::setInstance(&audio);
    bw::KeyValueStore::setInstance(&store);
    audio.setMusicVolume(0.3f);
    audio.setEffectsVolume(0.3f);
    CommonSound::sharedSound();
    EXPECT_EQ(audio.getMusicVolume(), 1.0f);
    EXPECT_EQ(audio.getEffectsVolume(), 1.0f);
    bw::KeyValueStore::setInstance(nullptr);
    bw::AudioEngine::setInstance(nullptr);
}

}  // namespace
