"""Our small synthesiser: renders the sound-effect recipes and the music of content/src/
to 16-bit WAV, levels them, and encodes MP3 with lame at fixed settings.

Owns oscillators, envelopes, FFT filters, levelling and the music sequencer. It does
not decide when the game plays a sound.
"""
import json
import os
import subprocess
import tempfile
import wave

import numpy as np

SR = 44100
SRC = os.path.join(os.path.dirname(__file__), "..", "..", "content", "src")
TARGET_RMS_DB = -17.0   # loudness of the loudest 100 ms of every effect
PEAK = 0.89             # -1 dBFS: never clip, even after MP3 encoding overshoot
LAME_EFFECT = ["-b", "64", "-m", "m"]
# The music as VBR: at -V 5 it averages about 66 kbit/s mono here and still decodes closer
# to the rendered wave than 96 kbit/s CBR did. The short effects stay CBR: VBR gains nothing
# on files of a few frames.
LAME_MUSIC = ["-V", "5", "-m", "m"]


def _load(name):
    with open(os.path.join(SRC, name), encoding="utf-8") as f:
        return json.load(f)


def osc(wave_name, freq, rng=None):
    """freq: per-sample Hz array."""
    phase = np.cumsum(freq / SR)
    if wave_name == "sine":
        return np.sin(2 * np.pi * phase)
    if wave_name == "tri":
        return 2 * np.abs(2 * (phase % 1.0) - 1) - 1
    if wave_name == "square":
        return np.where((phase % 1.0) < 0.5, 1.0, -1.0)
    if wave_name == "saw":
        return 2 * (phase % 1.0) - 1
    raise ValueError(wave_name)


def filt(x, lp=None, hp=None):
    """Gentle two-pole low/high pass applied in the frequency domain."""
    if lp is None and hp is None:
        return x
    n = len(x)
    size = 1
    while size < n * 2:
        size *= 2
    spectrum = np.fft.rfft(x, size)
    f = np.fft.rfftfreq(size, 1.0 / SR)
    g = np.ones_like(f)
    if lp:
        g /= 1 + (f / lp) ** 4
    if hp:
        g *= (f / hp) ** 4 / (1 + (f / hp) ** 4)
    return np.fft.irfft(spectrum * np.sqrt(g), size)[:n]


def envelope(n, attack, decay):
    t = np.arange(n) / SR
    a = np.clip(t / max(attack, 1e-4), 0, 1)
    d = np.exp(-np.maximum(t - attack, 0) / max(decay, 1e-4))
    env = a * d
    tail = min(n, int(0.004 * SR))
    env[n - tail:] *= np.linspace(1, 0, tail)
    return env


def layer(recipe):
    n = int(recipe["dur"] * SR)
    t = np.arange(n) / SR
    if recipe["wave"] == "noise":
        rng = np.random.default_rng(recipe.get("seed", 0))
        x = rng.standard_normal(n) * 0.5
    else:
        f0 = recipe["f"]
        f1 = recipe.get("f1", f0)
        freq = f0 * (f1 / f0) ** (t / recipe["dur"])
        if "vib" in recipe:
            rate, depth = recipe["vib"]
            freq = freq * 2 ** (depth / 12 * np.sin(2 * np.pi * rate * t))
        x = osc(recipe["wave"], freq)
    x = filt(x, recipe.get("lp"), recipe.get("hp"))
    if "am" in recipe:
        rate, depth = recipe["am"]
        x = x * (1 - depth * 0.5 * (1 + np.sin(2 * np.pi * rate * t)))
    return x * envelope(n, recipe.get("attack", 0.005), recipe.get("decay", 0.1)) * recipe.get("gain", 1.0)


def render_effect(recipe):
    parts = [(int(l.get("at", 0) * SR), layer(l)) for l in recipe["layers"]]
    n = max(s + len(x) for s, x in parts) + int(0.01 * SR)
    out = np.zeros(n)
    for s, x in parts:
        out[s:s + len(x)] += x
    return level(out, recipe.get("level", 0.0))


def level(x, offset_db=0.0):
    win = int(0.1 * SR)
    if len(x) > win:
        c = np.cumsum(np.concatenate([[0.0], x * x]))
        loudest = np.sqrt(np.max(c[win:] - c[:-win]) / win)
    else:
        loudest = np.sqrt(np.mean(x * x))
    x = x * (10 ** ((TARGET_RMS_DB + offset_db) / 20) / max(loudest, 1e-9))
    peak = np.max(np.abs(x))
    if peak > PEAK:
        # soft knee above 0.6 rather than plain scaling, so short transients keep their bite
        over = np.abs(x) > 0.6
        y = x.copy()
        y[over] = np.sign(x[over]) * (0.6 + (PEAK - 0.6) * np.tanh((np.abs(x[over]) - 0.6) / (PEAK - 0.6)))
        x = y
    return x


def midi(n):
    return 440.0 * 2 ** ((n - 69) / 12)


def render_music():
    m = _load("music.json")
    beat = 60.0 / m["bpm"]
    bar = beat * m["beatsPerBar"]
    bars = len(m["chords"])
    total = int(round(bars * bar * SR))
    ring = np.zeros(total)
    lv = m["levels"]

    def add(start_s, x):
        s = int(round(start_s * SR)) % total
        end = s + len(x)
        if end <= total:
            ring[s:end] += x
        else:
            k = total - s
            ring[s:] += x[:k]
            ring[:end - total] += x[k:]

    def note(wave_name, f, dur, attack, decay, gain, lp=None, detune=0.0):
        n = int(dur * SR)
        t = np.arange(n) / SR
        x = osc(wave_name, np.full(n, f * 2 ** (detune / 1200)))
        x = filt(x, lp)
        env = np.clip(t / attack, 0, 1) * np.exp(-t / decay)
        rel = min(n, int(0.03 * SR))
        env[n - rel:] *= np.linspace(1, 0, rel)
        return x * env * gain

    for b, chord in enumerate(m["chords"]):
        t0 = b * bar
        for k in chord:
            for det in (-7, 7):
                add(t0, note("saw", midi(k), bar * 1.05, 0.25, 3.0, lv["pad"] / 3, lp=900, detune=det))
        for i, idx in enumerate(m["arpeggio"]):
            k = chord[idx] + 12
            add(t0 + i * beat / 2, note("tri", midi(k), beat * 0.9, 0.004, 0.18, lv["arp"]))
        bk = m["bass"][b]
        for i in range(m["beatsPerBar"]):
            add(t0 + i * beat, note("square", midi(bk), beat * 0.8, 0.005, 0.25, lv["bass"], lp=500))
            # kick on 1 and 3, snare on 2 and 4, hats on the off-beats
            if i % 2 == 0:
                n = int(0.25 * SR)
                tt = np.arange(n) / SR
                kick = np.sin(2 * np.pi * np.cumsum(45 + 110 * np.exp(-tt / 0.03)) / SR) * np.exp(-tt / 0.09)
                add(t0 + i * beat, kick * lv["kick"])
            else:
                rng = np.random.default_rng(1000 + b * 8 + i)
                n = int(0.18 * SR)
                tt = np.arange(n) / SR
                sn = filt(rng.standard_normal(n), lp=6000, hp=900) * np.exp(-tt / 0.05)
                add(t0 + i * beat, sn * lv["snare"])
            rng = np.random.default_rng(2000 + b * 8 + i)
            n = int(0.06 * SR)
            hat = filt(rng.standard_normal(n), hp=7000) * np.exp(-np.arange(n) / SR / 0.015)
            add(t0 + (i + 0.5) * beat, hat * lv["hat"])
    for start, dur, k in m["melody"]:
        x = note("tri", midi(k), dur * beat * 0.95, 0.01, 0.6, lv["melody"])
        x += note("sine", midi(k + 12), dur * beat * 0.95, 0.01, 0.4, lv["melody"] * 0.3)
        add(start * beat, x)
    # music sits under the effects: about 5 dB below their loudest moments
    ring *= 10 ** ((TARGET_RMS_DB - 5.0) / 20) / np.sqrt(np.mean(ring * ring))
    peak = np.max(np.abs(ring))
    if peak > PEAK:
        ring *= PEAK / peak
    # A decoder without gapless playback inserts a little silence at the seam: fading the
    # last and first 5 ms turns that into a soft dip instead of a click.
    f = int(0.005 * SR)
    ring[:f] *= np.linspace(0, 1, f)
    ring[-f:] *= np.linspace(1, 0, f)
    return ring


def write_wav(x, path):
    pcm = np.clip(np.round(x * 32767), -32767, 32767).astype("<i2")
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(SR)
        w.writeframes(pcm.tobytes())


def encode(x, out_path, opts):
    os.makedirs(os.path.dirname(out_path), exist_ok=True)
    with tempfile.TemporaryDirectory() as d:
        wav = os.path.join(d, "in.wav")
        write_wav(x, wav)
        subprocess.run(["lame", "--quiet", "--noreplaygain", "-q", "2", "--resample", "44.1"] + opts
                       + [wav, out_path], check=True)


def build(name, out_path):
    if name == "background.mp3":
        encode(render_music(), out_path, LAME_MUSIC)
    else:
        encode(render_effect(_load("sounds.json")[name]), out_path, LAME_EFFECT)
