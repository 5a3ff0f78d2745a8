/*
 * Plays sound through the browser's Web Audio API: JavaScript functions embedded with EM_JS do the
 * work, and the class below forwards to them with resolved paths. They share one object,
 * Module.bwAudio, which bw_audio_init has to create before any other call; the constructor does
 * so. Files are read from Emscripten's file system and decoded asynchronously, so playback starts
 * in a callback, at once if the buffer is cached. Music is a single record with its own position,
 * effects are independent sources in a set, and each kind has its own gain node.
 */
#include "engine/backends/webaudio/WebAudio.h"

#include <emscripten.h>

#include "engine/FileUtils.h"

// clang-format off
EM_JS(void, bw_audio_init, (), {
    var A = Module.bwAudio = { ctx: null, buffers: {}, pending: {}, effects: new Set(),
                               music: null, musicGain: null, effectsGain: null };
    A.context = function() {
        // Made on first need, then shared. The gain nodes exist only from then on, so the volume
        // functions test for them.
        if (A.ctx) return A.ctx;
        var C = window.AudioContext || window.webkitAudioContext;
        if (!C) return null;
        A.ctx = new C();
        A.musicGain = A.ctx.createGain();
        A.musicGain.connect(A.ctx.destination);
        A.effectsGain = A.ctx.createGain();
        A.effectsGain.connect(A.ctx.destination);
        return A.ctx;
    };
    // Decoded buffers by path; callbacks wait for a decode in flight.
    A.load = function(path, then) {
        // Undefined means not loaded yet, null means failed: a failed file is not tried again and
        // its callback is not called.
        if (A.buffers[path] !== undefined) { if (then && A.buffers[path]) then(A.buffers[path]); return; }
        if (A.pending[path]) { if (then) A.pending[path].push(then); return; }
        var ctx = A.context();
        if (!ctx) return;
        var bytes;
        try { bytes = FS.readFile(path); } catch (e) {
            console.warn("brightwick: no sound file " + path);
            A.buffers[path] = null;
            return;
        }
        A.pending[path] = then ? [then] : [];
        // decodeAudioData detaches the ArrayBuffer it is given and takes no view, so it gets a
        // copy of exactly the file's bytes.
        var copy = bytes.buffer.slice(bytes.byteOffset, bytes.byteOffset + bytes.byteLength);
        ctx.decodeAudioData(copy, function(buffer) {
            A.buffers[path] = buffer;
            var waiting = A.pending[path];
            delete A.pending[path];
            waiting.forEach(function(f) { f(buffer); });
        }, function() {
            console.warn("brightwick: cannot decode " + path);
            A.buffers[path] = null;
            delete A.pending[path];
        });
    };
    A.startMusic = function(buffer) {
        var m = A.music, s = A.ctx.createBufferSource();
        s.buffer = buffer;
        s.loop = m.loop;
        s.connect(A.musicGain);
        // onended also fires after stop(), so it counts as the track's own end only if this source
        // is still the current one and the track is not paused.
        s.onended = function() { if (A.music === m && m.source === s && !m.paused) m.playing = false; };
        // A looping track's offset can exceed its length: 70 s into a 30 s loop starts at 10 s.
        s.start(0, m.offset % buffer.duration);
        m.source = s;
        // The context time at which position 0 would have played: at time 100 with offset 10 this
        // is 90, and a pause at 105 then stores 105 - 90 = 15.
        m.started = A.ctx.currentTime - m.offset;
    };
    var resume = function() { var c = A.context(); if (c && c.state !== "running") c.resume(); };
    ["touchend", "mousedown", "keydown"].forEach(function(t) {
        // Browsers can hold a context suspended until the user acts. The listeners stay in place,
        // so a context suspended again later is resumed by the next gesture.
        window.addEventListener(t, resume, { capture: true, passive: true });
    });
});

EM_JS(void, bw_audio_preload, (const char* path), { Module.bwAudio.load(UTF8ToString(path), null); });

// The record is made before the file is decoded, so the music counts as playing at once. The
// callback compares records: if another track was started, or this one stopped or paused during
// the decode, it does nothing. Unlike effects, music may start on a suspended context and is heard
// once that resumes.
EM_JS(void, bw_audio_play_music, (const char* path, int loop, double volume), {
    var A = Module.bwAudio, p = UTF8ToString(path);
    if (A.music && A.music.source) { try { A.music.source.stop(); } catch (e) {} }
    A.music = { path: p, loop: !!loop, offset: 0, playing: true, paused: false, source: null, started: 0 };
    if (!A.context()) return;
    A.musicGain.gain.value = volume;
    var m = A.music;
    A.load(p, function(buffer) { if (A.music === m && m.playing && !m.paused) A.startMusic(buffer); });
});

EM_JS(void, bw_audio_stop_music, (), {
    var A = Module.bwAudio;
    if (!A.music) return;
    if (A.music.source) { try { A.music.source.stop(); } catch (e) {} }
    A.music = null;
});

EM_JS(void, bw_audio_pause_music, (), {
    var A = Module.bwAudio, m = A.music;
    if (!m || !m.playing || m.paused) return;
    m.paused = true;
    if (m.source) {
        m.offset = A.ctx.currentTime - m.started;
        try { m.source.stop(); } catch (e) {}
        m.source = null;
    }
});

// A source can be started only once, so resuming makes a new one at the stored offset. If the
// decode is still in flight there is no buffer yet, and the callback left by bw_audio_play_music
// starts the track instead.
EM_JS(void, bw_audio_resume_music, (), {
    var A = Module.bwAudio, m = A.music;
    if (!m || !m.paused) return;
    m.paused = false;
    var b = A.buffers[m.path];
    if (b) A.startMusic(b);
});

EM_JS(int, bw_audio_music_playing, (), {
    var m = Module.bwAudio.music;
    return m && m.playing && !m.paused ? 1 : 0;
});

EM_JS(void, bw_audio_music_volume, (double v), {
    var A = Module.bwAudio;
    if (A.musicGain) A.musicGain.gain.value = v;
});

// Each play builds its own chain, source to panner (where the browser has one) to gain to
// effectsGain, so the same buffer can sound several times at once. The set holds the sources for
// bw_audio_stop_effects until they end.
EM_JS(void, bw_audio_play_effect, (const char* path, int loop, double pitch, double pan, double gain), {
    var A = Module.bwAudio, ctx = A.context();
    if (!ctx || ctx.state !== "running") return;  // effects before the first gesture are dropped
    A.load(UTF8ToString(path), function(buffer) {
        var s = ctx.createBufferSource();
        s.buffer = buffer;
        s.loop = !!loop;
        // Zero, negative and NaN pitches all fail the test and play at 1.
        s.playbackRate.value = pitch > 0 ? pitch : 1;
        var g = ctx.createGain();
        g.gain.value = gain;
        var node = g;
        if (ctx.createStereoPanner) {
            var p = ctx.createStereoPanner();
            p.pan.value = pan;
            p.connect(g);
            node = p;
        }
        s.connect(node);
        g.connect(A.effectsGain);
        A.effects.add(s);
        s.onended = function() { A.effects.delete(s); };
        s.start();
    });
});

EM_JS(void, bw_audio_stop_effects, (), {
    var A = Module.bwAudio;
    A.effects.forEach(function(s) { try { s.stop(); } catch (e) {} });
    A.effects.clear();
});

EM_JS(void, bw_audio_effects_volume, (double v), {
    var A = Module.bwAudio;
    if (A.effectsGain) A.effectsGain.gain.value = v;
});
// clang-format on

namespace bw {

namespace {
std::string resolve(const std::string& file) {
    const std::string full = FileUtils::getInstance()->fullPathForFilename(file);
    return full.empty() ? file : full;
}
}  // namespace

WebAudio::WebAudio() {
    bw_audio_init();
}

void WebAudio::preloadMusic(const std::string& file) {
    // The temporary string lives until the call returns, which is enough: the JavaScript side
    // copies the path before any asynchronous work.
    bw_audio_preload(resolve(file).c_str());
}

void WebAudio::playMusic(const std::string& file, bool loop) {
    bw_audio_play_music(resolve(file).c_str(), loop ? 1 : 0, musicVolume_);
}

void WebAudio::stopMusic() {
    bw_audio_stop_music();
}
void WebAudio::pauseMusic() {
    bw_audio_pause_music();
}
void WebAudio::resumeMusic() {
    bw_audio_resume_music();
}
bool WebAudio::isMusicPlaying() const {
    return bw_audio_music_playing() != 0;
}

void WebAudio::setMusicVolume(float volume) {
    musicVolume_ = clampUnit(volume);
    bw_audio_music_volume(musicVolume_);
}

void WebAudio::preloadEffect(const std::string& file) {
    bw_audio_preload(resolve(file).c_str());
}

EffectId WebAudio::playEffect(const std::string& file, const EffectDesc& desc) {
    // Only NaN differs from itself; it is centred here because it would pass both range tests
    // below unchanged.
    const float pan = desc.pan != desc.pan ? 0.0f
                                           : (desc.pan < -1  ? -1
                                              : desc.pan > 1 ? 1
                                                             : desc.pan);
    bw_audio_play_effect(resolve(file).c_str(), desc.loop ? 1 : 0, desc.pitch, pan,
                         clampUnit(desc.gain));
    return nextId_++;
}

void WebAudio::stopAllEffects() {
    bw_audio_stop_effects();
}

void WebAudio::setEffectsVolume(float volume) {
    effectsVolume_ = clampUnit(volume);
    bw_audio_effects_volume(effectsVolume_);
}

}  // namespace bw
