// The null audio backend: plays nothing and remembers every request, for tests and headless
// runs. Owns: the request log and the music state a real backend would have (track, paused,
// looping, volumes). Does not own: files (names are recorded as given, never looked up).
#pragma once

#include <string>
#include <unordered_set>
#include <vector>

#include "engine/Audio.h"

namespace bw {

enum class AudioCall {
    PreloadMusic,
    PlayMusic,
    StopMusic,
    PauseMusic,
    ResumeMusic,
    SetMusicVolume,
    PreloadEffect,
    PlayEffect,
    StopAllEffects,
    SetEffectsVolume,
};

// One call as the game made it (volumes and effect settings unclamped).
struct AudioRequest {
    AudioCall call = AudioCall::PlayEffect;
    std::string file{};   // the preload and play calls
    bool loop = false;    // PlayMusic
    EffectDesc effect{};  // PlayEffect
    float volume = 0;     // the volume setters
};

class NullAudioEngine : public AudioEngine {
  public:
    void preloadMusic(const std::string& file) override;
    void playMusic(const std::string& file, bool loop) override;
    void stopMusic() override;
    void pauseMusic() override;
    void resumeMusic() override;
    bool isMusicPlaying() const override { return musicPlaying_; }
    void setMusicVolume(float volume) override;
    float getMusicVolume() const override { return musicVolume_; }

    void preloadEffect(const std::string& file) override;
    EffectId playEffect(const std::string& file, const EffectDesc& desc = {}) override;
    void stopAllEffects() override;
    void setEffectsVolume(float volume) override;
    float getEffectsVolume() const override { return effectsVolume_; }

    // --- what the tests read ---
    const std::vector<AudioRequest>& requests() const { return requests_; }
    // The requests of one kind, in order.
    std::vector<AudioRequest> requests(AudioCall call) const;
    // The file of every playEffect request, in order.
    std::vector<std::string> effectsPlayed() const;
    // Forgets the log; the music state and the volumes stay.
    void clearRequests() { requests_.clear(); }

    // The last track started ("" before any); it stays after stopMusic.
    const std::string& getMusicFile() const { return musicFile_; }
    bool isMusicPaused() const { return musicPaused_; }
    bool isMusicLooping() const { return musicLoop_; }
    bool isPreloaded(const std::string& file) const { return preloaded_.count(file) != 0; }

  private:
    std::vector<AudioRequest> requests_;
    std::unordered_set<std::string> preloaded_;
    std::string musicFile_;
    bool musicPlaying_ = false;
    bool musicPaused_ = false;
    bool musicLoop_ = false;
    float musicVolume_ = 1.0f;
    float effectsVolume_ = 1.0f;
    EffectId nextEffect_ = 1;
};

}  // namespace bw
