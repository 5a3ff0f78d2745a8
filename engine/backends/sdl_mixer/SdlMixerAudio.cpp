/*
 * Plays music and effects through SDL_mixer, loading files on first use and keeping them until the
 * destructor. Everything hangs on open_: it is set only after the device and the mixer have both
 * opened, and without it the other methods make no mixer call, though volumes are still
 * remembered. music() and effect() lead to a loaded file or null, which the play calls check. An
 * effect's volume is its own gain times the effects volume, so gains are kept per channel for
 * later changes.
 */
#include "engine/backends/sdl_mixer/SdlMixerAudio.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <cmath>

#include "engine/FileUtils.h"
#include "engine/Log.h"

namespace bw {

namespace {
constexpr int kChannels = 32;

int mixerVolume(float unit) {
    // Maps 0 to 1 onto the mixer's 0 to 128: 0.5 gives 64.
    return static_cast<int>(std::lround(clampUnit(unit) * MIX_MAX_VOLUME));
}

std::string resolve(const std::string& file) {
    const std::string full = FileUtils::getInstance()->fullPathForFilename(file);
    return full.empty() ? file : full;
}
}  // namespace

SdlMixerAudio::SdlMixerAudio() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        logMessage(">>> audio: no audio device (%s); the game plays silently", SDL_GetError());
        return;
    }
    Mix_Init(MIX_INIT_MP3);
    if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        logMessage(">>> audio: cannot open the mixer (%s); the game plays silently",
                   Mix_GetError());
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return;
    }
    Mix_AllocateChannels(kChannels);
    open_ = true;
}

SdlMixerAudio::~SdlMixerAudio() {
    if (!open_) return;
    // Playback stops before the music and chunks are freed, and they are freed before the mixer
    // closes.
    Mix_HaltMusic();
    Mix_HaltChannel(-1);
    for (auto& [name, m] : musics_)
        if (m) Mix_FreeMusic(m);
    for (auto& [name, c] : effects_)
        if (c) Mix_FreeChunk(c);
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

Mix_Music* SdlMixerAudio::music(const std::string& file) {
    if (!open_) return nullptr;
    // A failed load stays in the map as null, so the file is neither tried nor reported again.
    auto [it, fresh] = musics_.try_emplace(file, nullptr);
    if (fresh) {
        it->second = Mix_LoadMUS(resolve(file).c_str());
        if (!it->second)
            logMessage(">>> audio: cannot load music '%s': %s", file.c_str(), Mix_GetError());
    }
    return it->second;
}

Mix_Chunk* SdlMixerAudio::effect(const std::string& file) {
    if (!open_) return nullptr;
    auto [it, fresh] = effects_.try_emplace(file, nullptr);
    if (fresh) {
        it->second = Mix_LoadWAV(resolve(file).c_str());
        if (!it->second)
            logMessage(">>> audio: cannot load effect '%s': %s", file.c_str(), Mix_GetError());
    }
    return it->second;
}

void SdlMixerAudio::preloadMusic(const std::string& file) {
    music(file);
}

void SdlMixerAudio::playMusic(const std::string& file, bool loop) {
    Mix_Music* m = music(file);
    if (!m) return;
    Mix_VolumeMusic(mixerVolume(musicVolume_));
    // Mix_PlayMusic counts plays, so 1 is once; Mix_PlayChannel in playEffect counts repeats, so 0
    // is once. In both, -1 loops without end.
    if (Mix_PlayMusic(m, loop ? -1 : 1) == 0) current_ = m;
}

void SdlMixerAudio::stopMusic() {
    if (open_) Mix_HaltMusic();
}

void SdlMixerAudio::pauseMusic() {
    if (open_ && Mix_PlayingMusic()) Mix_PauseMusic();
}

void SdlMixerAudio::resumeMusic() {
    if (open_ && Mix_PausedMusic()) Mix_ResumeMusic();
}

bool SdlMixerAudio::isMusicPlaying() const {
    // Mix_PlayingMusic stays true for paused music, so the pause is tested separately.
    return open_ && Mix_PlayingMusic() && !Mix_PausedMusic();
}

void SdlMixerAudio::setMusicVolume(float volume) {
    musicVolume_ = clampUnit(volume);
    if (open_) Mix_VolumeMusic(mixerVolume(musicVolume_));
}

void SdlMixerAudio::preloadEffect(const std::string& file) {
    effect(file);
}

EffectId SdlMixerAudio::playEffect(const std::string& file, const EffectDesc& desc) {
    Mix_Chunk* chunk = effect(file);
    if (!chunk) return 0;
    if (desc.pitch != 1.0f && !pitchReported_) {
        pitchReported_ = true;
        logMessage(
            ">>> audio: the mixer cannot change pitch; effects play at their recorded speed");
    }
    const int channel = Mix_PlayChannel(-1, chunk, desc.loop ? -1 : 0);
    if (channel < 0) return 0;  // every channel busy
    // The channel is known only once playback has begun, and the gain is stored first because
    // applyChannelVolume reads it.
    channelGain_[channel] = clampUnit(desc.gain);
    applyChannelVolume(channel);
    // Pan: -1 all left, 0 both full, 1 all right.
    const float pan = std::isnan(desc.pan) ? 0.0f : std::fmax(-1.0f, std::fmin(1.0f, desc.pan));
    // The side away from the pan is turned down while the other stays full: pan 0.5 gives left 128
    // and right 255. NaN is caught above because fmin and fmax would drop it and yield 1, all
    // right.
    const auto left = static_cast<Uint8>(std::lround(255 * std::fmin(1.0f, 1.0f - pan)));
    const auto right = static_cast<Uint8>(std::lround(255 * std::fmin(1.0f, 1.0f + pan)));
    Mix_SetPanning(channel, left, right);
    return nextId_++;
}

void SdlMixerAudio::applyChannelVolume(int channel) {
    Mix_Volume(channel, mixerVolume(channelGain_[channel] * effectsVolume_));
}

void SdlMixerAudio::stopAllEffects() {
    if (open_) Mix_HaltChannel(-1);
}

void SdlMixerAudio::setEffectsVolume(float volume) {
    effectsVolume_ = clampUnit(volume);
    if (!open_) return;
    // Channels whose sound has ended are still in the map; their gain is replaced when playEffect
    // next uses them.
    for (const auto& [channel, gain] : channelGain_) applyChannelVolume(channel);
}

}  // namespace bw
