// The browser's audio backend on Web Audio. Files come from the program's preloaded file
// system, are decoded once with decodeAudioData and kept by name; effects play through a
// panner and a gain each (pitch is the playback rate), music through one looping or one-shot
// source. Browsers start audio only after a user gesture: the context is resumed on the first
// touch, click or key, and what was asked before that plays from then on (music) or not at all
// (effects). All the JavaScript lives in WebAudio.cpp.
#pragma once

#include <string>

#include "engine/Audio.h"

namespace bw {

class WebAudio : public AudioEngine {
  public:
    WebAudio();

    void preloadMusic(const std::string& file) override;
    void playMusic(const std::string& file, bool loop) override;
    void stopMusic() override;
    void pauseMusic() override;
    void resumeMusic() override;
    bool isMusicPlaying() const override;
    void setMusicVolume(float volume) override;
    float getMusicVolume() const override { return musicVolume_; }

    void preloadEffect(const std::string& file) override;
    EffectId playEffect(const std::string& file, const EffectDesc& desc) override;
    void stopAllEffects() override;
    void setEffectsVolume(float volume) override;
    float getEffectsVolume() const override { return effectsVolume_; }

  private:
    float musicVolume_ = 1.0f;
    float effectsVolume_ = 1.0f;
    EffectId nextId_ = 1;
};

}  // namespace bw
