// The desktop audio backend on SDL2_mixer: music from mp3 (looping or once) on the mixer's
// music channel, effects decoded once and cached by file name, played on mixing channels with
// pan and gain. The mixer has no per-effect pitch: a pitch other than 1 plays at 1 and is
// logged once. Works with SDL_AUDIODRIVER=dummy (no sound card needed).
#pragma once

#include <map>
#include <string>

#include "engine/Audio.h"

struct Mix_Chunk;
typedef struct _Mix_Music Mix_Music;

namespace bw {

class SdlMixerAudio : public AudioEngine {
  public:
    // Opens the audio device; check isOpen() (a machine without audio gets the log line and a
    // backend that plays nothing).
    SdlMixerAudio();
    ~SdlMixerAudio() override;
    bool isOpen() const { return open_; }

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
    Mix_Chunk* effect(const std::string& file);
    Mix_Music* music(const std::string& file);
    void applyChannelVolume(int channel);

    bool open_ = false;
    std::map<std::string, Mix_Chunk*> effects_;  // null: could not load (reported once)
    std::map<std::string, Mix_Music*> musics_;
    Mix_Music* current_ = nullptr;
    float musicVolume_ = 1.0f;
    float effectsVolume_ = 1.0f;
    std::map<int, float> channelGain_;  // gain of what each channel plays
    EffectId nextId_ = 1;
    bool pitchReported_ = false;
};

}  // namespace bw
