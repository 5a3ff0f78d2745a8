/*
 * Forwards the game's audio calls to the engine, asking CommonStorage for the player's switch
 * before starting or resuming anything. Stop, pause and volume calls pass through whatever the
 * switches say. Pooled names are only stored until initSoundPoolListener has scheduled the tick on
 * a node; the tick then plays them through playEffect, so the sound switch counts when the tick
 * runs, not when a name is queued. The pool is static and therefore shared by all scenes.
 */
#include "fx/CommonSound.h"

#include <algorithm>

#include "engine/Audio.h"
#include "engine/FileUtils.h"
#include "engine/Node.h"
#include "game/Common.h"
#include "game/CommonStorage.h"

namespace {
bw::AudioEngine& audio() {
    return *bw::AudioEngine::getInstance();
}

constexpr float kSoundPoolInterval = 0.1f;
}  // namespace

std::vector<std::string> CommonSound::_arrSoundPool;
CommonSound* CommonSound::m_mySound = nullptr;

CommonSound* CommonSound::sharedSound() {
    if (!m_mySound) m_mySound = new CommonSound();
    return m_mySound;
}

// The audio engine must exist by the first sharedSound() call, which also overwrites volumes set
// on it earlier.
CommonSound::CommonSound() {
    setMusicVolume(1.0f);
    setSoundVolume(1.0f);
}

void CommonSound::setMusicVolume(float volume) {
    audio().setMusicVolume(volume);
}

void CommonSound::setSoundVolume(float volume) {
    audio().setEffectsVolume(volume);
}

std::string CommonSound::_getFullPath(const char* fileName) const {
    if (!fileName) return {};
    if (Common::isWp8()) return bw::FileUtils::getInstance()->fullPathForFilename(fileName);
    return fileName;
}

void CommonSound::preloadBg(const char* fileName) {
    if (!fileName) return;
    audio().preloadMusic(_getFullPath(fileName));
}

void CommonSound::preloadEffect(const char* fileName) {
    if (!fileName) return;
    audio().preloadEffect(_getFullPath(fileName));
}

bool CommonSound::isMusicAvailable() const {
    return CommonStorage::sharedStorage()->getMusic();
}

bool CommonSound::isSoundAvailable() const {
    return CommonStorage::sharedStorage()->getSound();
}

void CommonSound::playBg(const char* fileName) {
    if (!fileName || !isMusicAvailable()) return;
    audio().playMusic(fileName, true);
}

void CommonSound::playBgOnce(const char* fileName) {
    if (!fileName || !isMusicAvailable()) return;
    audio().playMusic(fileName, false);
}

void CommonSound::stopBg() {
    audio().stopMusic();
}

void CommonSound::pauseBg() {
    audio().pauseMusic();
}

// With music switched off, a paused track stays paused.
void CommonSound::resumeBg() {
    if (!isMusicAvailable()) return;
    audio().resumeMusic();
}

bool CommonSound::isPlayingBg() const {
    return audio().isMusicPlaying();
}

void CommonSound::playEffect(const char* fileName) {
    if (!fileName || !isSoundAvailable()) return;
    audio().playEffect(fileName, {.loop = false, .pitch = 1.0f, .pan = 0.0f, .gain = 1.0f});
}

void CommonSound::playEffectStr(const std::string& fileName) {
    playEffect(fileName.c_str());
}

void CommonSound::stopEffects() {
    audio().stopAllEffects();
}

void CommonSound::addToSoundPool(const std::string& fileName) {
    _arrSoundPool.push_back(fileName);
}

void CommonSound::initSoundPoolListener(bw::Node* node) {
    if (!node) return;
    node->schedule([](float dt) { CommonSound::sharedSound()->_cbSoundPoolProcess(dt); },
                   kSoundPoolInterval, kSoundPoolKey);
}

void CommonSound::_cbSoundPoolProcess(float dt) {
    (void)dt;
    if (_arrSoundPool.empty()) return;
    // Taken out first: a name queued while these play waits for the next tick.
    std::vector<std::string> names;
    names.swap(_arrSoundPool);
    // Sorting brings repeats together, as std::unique drops only adjacent ones: b, a, b becomes a,
    // b, b and then a, b.
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());
    // With sound switched off the names are dropped, not kept for later.
    for (const auto& name : names) playEffect(name.c_str());
}
