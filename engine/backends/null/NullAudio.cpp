/*
 * Logs each call with its arguments as given, then updates a small model of the music so that the
 * getters answer as if a track were playing. Playing and paused are two flags that are not set
 * together: playMusic and resumeMusic raise the first, pauseMusic the second, and stopMusic clears
 * both. Calls that change nothing are logged all the same, so the log shows what was asked for,
 * not what took effect.
 */
#include "engine/backends/null/NullAudio.h"

namespace bw {

void NullAudioEngine::preloadMusic(const std::string& file) {
    requests_.push_back({.call = AudioCall::PreloadMusic, .file = file});
    preloaded_.insert(file);
}

void NullAudioEngine::playMusic(const std::string& file, bool loop) {
    requests_.push_back({.call = AudioCall::PlayMusic, .file = file, .loop = loop});
    musicFile_ = file;
    musicPlaying_ = true;
    musicPaused_ = false;
    musicLoop_ = loop;
}

void NullAudioEngine::stopMusic() {
    requests_.push_back({.call = AudioCall::StopMusic});
    musicPlaying_ = false;
    musicPaused_ = false;
}

void NullAudioEngine::pauseMusic() {
    requests_.push_back({.call = AudioCall::PauseMusic});
    // Only a playing track can become paused; otherwise a later resumeMusic would start music that
    // had been stopped.
    if (!musicPlaying_) return;
    musicPlaying_ = false;
    musicPaused_ = true;
}

void NullAudioEngine::resumeMusic() {
    requests_.push_back({.call = AudioCall::ResumeMusic});
    if (!musicPaused_) return;
    musicPlaying_ = true;
    musicPaused_ = false;
}

void NullAudioEngine::setMusicVolume(float volume) {
    requests_.push_back({.call = AudioCall::SetMusicVolume, .volume = volume});
    // The log keeps the raw value, the getter reports what clampUnit makes of it.
    musicVolume_ = clampUnit(volume);
}

void NullAudioEngine::preloadEffect(const std::string& file) {
    requests_.push_back({.call = AudioCall::PreloadEffect, .file = file});
    preloaded_.insert(file);
}

EffectId NullAudioEngine::playEffect(const std::string& file, const EffectDesc& desc) {
    requests_.push_back({.call = AudioCall::PlayEffect, .file = file, .effect = desc});
    // Catches a counter that has wrapped round to 0, so ids go on from 1.
    if (nextEffect_ == 0) nextEffect_ = 1;  // 0 means "did not start"
    return nextEffect_++;
}

void NullAudioEngine::stopAllEffects() {
    requests_.push_back({.call = AudioCall::StopAllEffects});
}

void NullAudioEngine::setEffectsVolume(float volume) {
    requests_.push_back({.call = AudioCall::SetEffectsVolume, .volume = volume});
    effectsVolume_ = clampUnit(volume);
}

std::vector<AudioRequest> NullAudioEngine::requests(AudioCall call) const {
    std::vector<AudioRequest> out;
    for (const auto& r : requests_)
        if (r.call == call) out.push_back(r);
    return out;
}

std::vector<std::string> NullAudioEngine::effectsPlayed() const {
    std::vector<std::string> out;
    for (const auto& r : requests_)
        if (r.call == AudioCall::PlayEffect) out.push_back(r.file);
    return out;
}

}  // namespace bw
