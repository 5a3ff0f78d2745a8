// The audio interface: one background-music channel and any number of short effects.
// Owns: the calls the game makes and the process-wide backend pointer. Does not own: decoding
// or mixing (the SDL2_mixer, Web Audio and null backends in engine/backends/ do that) or the
// player's sound and music switches (the game checks them before it calls in).
//
// Names are content file names ("click.mp3"); a backend finds them through FileUtils' search
// paths, and a full path works too. A file that cannot be found or decoded is logged once by
// the backend and plays as silence. Volumes and gains are 0 (silent) to 1 (full) and are clamped
// to that range; pan is -1 (left) to 1 (right); pitch 1 is the recorded speed. Main thread only.
#pragma once

#include <string>

namespace bw {

// What playEffect may ask for besides the file.
struct EffectDesc {
    bool loop = false;
    float pitch = 1.0f;
    float pan = 0.0f;
    float gain = 1.0f;
};

// Identifies a playing effect; 0 means the effect did not start.
using EffectId = unsigned;

class AudioEngine {
  public:
    virtual ~AudioEngine() = default;

    // --- background music: one track at a time ---
    // Loads the track so that a later playMusic starts without a pause.
    virtual void preloadMusic(const std::string& file) = 0;
    // Starts the track from its beginning, replacing whatever music was playing or paused.
    virtual void playMusic(const std::string& file, bool loop) = 0;
    // Stops the music; the track stays loaded.
    virtual void stopMusic() = 0;
    virtual void pauseMusic() = 0;
    // Continues paused music where it stopped; nothing happens when none is paused.
    virtual void resumeMusic() = 0;
    // True while a track is audible: not after stop, pause or the end of a one-shot track.
    virtual bool isMusicPlaying() const = 0;
    virtual void setMusicVolume(float volume) = 0;
    virtual float getMusicVolume() const = 0;

    // --- effects ---
    virtual void preloadEffect(const std::string& file) = 0;
    virtual EffectId playEffect(const std::string& file, const EffectDesc& desc = {}) = 0;
    virtual void stopAllEffects() = 0;
    // Scales every effect's gain, the playing ones included.
    virtual void setEffectsVolume(float volume) = 0;
    virtual float getEffectsVolume() const = 0;

    // The backend the game plays through. Never null: a silent stand-in until a host installs
    // its own.
    static AudioEngine* getInstance();
    // Installs a backend (not owned; it must outlive its use). Null restores the stand-in.
    static void setInstance(AudioEngine* engine);
};

// Volumes and gains kept inside [0, 1]; NaN counts as 0.
float clampUnit(float value);

}  // namespace bw
