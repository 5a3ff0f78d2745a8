/*
 * Hands callers the installed audio backend, or a silent object when there is none. The silent
 * object still stores clamped volumes, so a setter followed by its getter agrees.
 */
#include "engine/Audio.h"

namespace bw {

namespace {
// Until a host installs a backend: nothing sounds, but the state reads back consistently.
class SilentAudio : public AudioEngine {
  public:
    void preloadMusic(const std::string&) override {}
    void playMusic(const std::string&, bool) override {}
    void stopMusic() override {}
    void pauseMusic() override {}
    void resumeMusic() override {}
    bool isMusicPlaying() const override { return false; }
    void setMusicVolume(float volume) override { musicVolume_ = clampUnit(volume); }
    float getMusicVolume() const override { return musicVolume_; }
    void preloadEffect(const std::string&) override {}
    EffectId playEffect(const std::string&, const EffectDesc&) override { return 0; }
    void stopAllEffects() override {}
    void setEffectsVolume(float volume) override { effectsVolume_ = clampUnit(volume); }
    float getEffectsVolume() const override { return effectsVolume_; }

  private:
    float musicVolume_ = 1.0f;
    float effectsVolume_ = 1.0f;
};

// Returned by reference so that setInstance can write through it; being a function-local static,
// it is ready even for calls made during static initialisation.
AudioEngine*& installed() {
    static AudioEngine* engine = nullptr;
    return engine;
}
}  // namespace

float clampUnit(float value) {
    // Written as a negation because comparisons with NaN are false. For example, -0.5 gives 0 and
    // 1.7 gives 1.
    if (!(value > 0.0f)) return 0.0f;  // NaN lands here too
    return value < 1.0f ? value : 1.0f;
}

AudioEngine* AudioEngine::getInstance() {
    static SilentAudio silent;
    AudioEngine* engine = installed();
    return engine ? engine : &silent;
}

void AudioEngine::setInstance(AudioEngine* engine) {
    installed() = engine;
}

}  // namespace bw
