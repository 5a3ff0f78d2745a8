// CommonSound: the game's one entry to audio. Background music and effects go through the
// engine's audio interface, each gated by the player's music or sound switch (read from
// CommonStorage on every call, so a change counts from the next call). The sound pool collects
// effect names as gameplay events happen; a 0.1 s tick on a scene's extra layer plays each
// distinct name once, in byte order, and empties the pool, so a burst of identical hits makes
// one sound. It does not decode or mix (the audio backend does) and does not store the switches.
//
// The singleton is a Ref created on first use and never released. Engine tests that check for
// leaked Refs make it before taking their baseline (call sharedSound() first in SetUp).
#pragma once

#include <string>
#include <vector>

#include "engine/Ref.h"

namespace bw {
class Node;
}

class CommonSound : public bw::Ref {
  public:
    // Created on first use with the music and effects volumes at 1.0; lives for the process.
    static CommonSound* sharedSound();

    void setMusicVolume(float volume);
    void setSoundVolume(float volume);

    // The name the audio engine is given: on Windows Phone 8 the full path along the search
    // paths, everywhere else the name unchanged (the backend does the lookup).
    std::string _getFullPath(const char* fileName) const;
    void preloadBg(const char* fileName);
    void preloadEffect(const char* fileName);

    bool isMusicAvailable() const;
    bool isSoundAvailable() const;

    // Music switched on: starts the track from its beginning, looping, replacing any other.
    void playBg(const char* fileName);
    // Music switched on: plays the track once.
    void playBgOnce(const char* fileName);
    // Stops the music; its data stays loaded.
    void stopBg();
    void pauseBg();
    // Music switched on: continues paused music.
    void resumeBg();
    bool isPlayingBg() const;

    // Sound switched on: one shot, not looping, pitch 1, pan 0, gain 1.
    void playEffect(const char* fileName);
    void playEffectStr(const std::string& fileName);
    void stopEffects();

    // Queues an effect for the next pool tick.
    void addToSoundPool(const std::string& fileName);
    // Runs the pool tick every 0.1 s on `node`; it pauses with the node and ends with it.
    void initSoundPoolListener(bw::Node* node);
    // The pool tick: each distinct queued name once, in ascending byte order, then empty.
    void _cbSoundPoolProcess(float dt);

    // Effect names waiting for the next tick, repeats included, in arrival order.
    static std::vector<std::string> _arrSoundPool;

    // The key the tick is scheduled under on its node.
    static constexpr const char* kSoundPoolKey = "sound_pool";

  private:
    CommonSound();

    static CommonSound* m_mySound;
};
