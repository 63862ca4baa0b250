#!/usr/bin/env python3
"""Writes the placeholder sound clips into assets/Sounds/ until the game's own sounds exist.

Every clip is mono, 16-bit PCM at 22050 Hz and shorter than a second: the menu sounds, an
engine hum, and the race sounds of a car (tyre squeal, boost, turbo and gear per car type,
scratch, crashes, landing, power boost); the loops join without a seam. The output depends on
nothing but this script, so running it again gives the same bytes.

    python3 tools/make-placeholder-sounds.py [output folder]
"""

import math
import os
import struct
import sys
import wave

RATE = 22050


def write_clip(folder, name, samples):
    path = os.path.join(folder, name + ".wav")
    frames = b"".join(struct.pack("<h", max(-32767, min(32767, int(round(s * 32767))))) for s in samples)
    with wave.open(path, "wb") as out:
        out.setnchannels(1)
        out.setsampwidth(2)
        out.setframerate(RATE)
        out.writeframes(frames)
    print("wrote %s (%d frames, %.3f s)" % (path, len(samples), len(samples) / RATE))


def click():
    # A short decaying burst of a high tone: a button press.
    n = int(RATE * 0.03)
    return [0.8 * math.exp(-i / (RATE * 0.004)) * math.sin(2 * math.pi * 2400 * i / RATE) for i in range(n)]


def beep():
    # 880 Hz for 0.2 s, with 10 ms fades so it starts and ends without a pop.
    n = int(RATE * 0.2)
    fade = int(RATE * 0.01)
    out = []
    for i in range(n):
        env = min(1.0, i / fade, (n - 1 - i) / fade)
        out.append(0.5 * env * math.sin(2 * math.pi * 880 * i / RATE))
    return out


def engine_loop():
    # A low, buzzing hum that loops without a seam: 0.5 s holds a whole number of periods of
    # every partial (multiples of 2 Hz), so the last sample leads straight into the first.
    n = RATE // 2
    partials = [(110, 0.45), (220, 0.25), (330, 0.15), (440, 0.08), (54, 0.2)]
    out = []
    for i in range(n):
        t = i / RATE
        s = sum(a * math.sin(2 * math.pi * f * t) for f, a in partials)
        out.append(0.8 * math.tanh(1.5 * s))
    return out


class Lcg:
    # A small fixed generator, so the noise is the same on every run and every Python.
    def __init__(self, seed):
        self.state = seed & 0xFFFFFFFF

    def next(self):
        self.state = (1664525 * self.state + 1013904223) & 0xFFFFFFFF
        return self.state / 2147483648.0 - 1.0


def looped_noise(n, seed, cutoff):
    # Low-passed noise made seamless: run the filter twice round the loop so that its state at
    # the end equals the state at the start.
    rng = Lcg(seed)
    white = [rng.next() for _ in range(n)]
    a = 1.0 - math.exp(-2 * math.pi * cutoff / RATE)
    y = 0.0
    for _ in range(2):
        out = []
        for w in white:
            y += (w - y) * a
            out.append(y)
    peak = max(abs(v) for v in out) or 1.0
    return [v / peak for v in out]


def envelope(i, n, attack, release):
    return min(1.0, i / max(1, attack), (n - 1 - i) / max(1, release))


def drift_squeal():
    # A tyre squeal that loops: partials that are whole multiples of 2 Hz over 0.5 s, a slow
    # warble that also repeats every 0.5 s, and seamless noise.
    n = RATE // 2
    noise = looped_noise(n, 202, 3000)
    out = []
    for i in range(n):
        t = i / RATE
        warble = 1.0 + 0.15 * math.sin(2 * math.pi * 4 * t)
        s = 0.35 * math.sin(2 * math.pi * 1400 * t) + 0.2 * math.sin(2 * math.pi * 2100 * t)
        out.append(0.45 * (s * warble + 0.25 * noise[i]))
    return out


def boost_wind():
    # A rushing wind that loops: seamless noise, slowly swelling twice in 0.5 s.
    n = RATE // 2
    noise = looped_noise(n, 201, 900)
    return [0.55 * (0.8 + 0.2 * math.sin(2 * math.pi * 4 * i / RATE)) * noise[i] for i in range(n)]


def one_shot(seconds, seed, parts, noise_amount, cutoff, decay, sweep=0.0, level=0.6):
    # A one-shot: decaying partials (optionally swept in pitch) and noise, faded in and out.
    n = int(RATE * seconds)
    noise = looped_noise(n, seed, cutoff)
    out = []
    phase = [0.0] * len(parts)
    for i in range(n):
        t = i / RATE
        env = envelope(i, n, int(RATE * 0.004), int(RATE * 0.02)) * math.exp(-t / decay)
        s = 0.0
        for k, (f, a) in enumerate(parts):
            phase[k] += 2 * math.pi * f * (1.0 + sweep * t / seconds) / RATE
            s += a * math.sin(phase[k])
        out.append(level * env * (s + noise_amount * noise[i]))
    return out


def race_clips():
    clips = [("Drift", drift_squeal()), ("BoostStart", one_shot(0.6, 200, [(180, 0.4), (360, 0.2)], 0.6, 2500, 0.3, sweep=1.5)),
             ("BoostWind", boost_wind())]
    for k, name in enumerate(["Casual", "Classic", "Muscle", "Sports"]):
        base = [140, 120, 90, 180][k]
        clips.append(("Turbo" + name, one_shot(0.5, 203 + k, [(base * 9, 0.3), (base * 13, 0.15)], 0.7, 5000, 0.15, sweep=-0.4, level=0.7)))
    for k, name in enumerate(["Casual", "Classic", "Muscle", "Sports"]):
        base = [220, 200, 160, 260][k]
        clips.append(("Gear" + name, one_shot(0.18, 207 + k, [(base, 0.5), (base * 2.5, 0.25)], 0.4, 4000, 0.05)))
    clips += [("Scratch", one_shot(0.5, 211, [(2600, 0.15)], 0.9, 6000, 0.3)),
              ("CrashSmall", one_shot(0.35, 212, [(90, 0.5), (190, 0.2)], 0.7, 2500, 0.08)),
              ("CrashBig", one_shot(0.8, 213, [(60, 0.6), (130, 0.3)], 0.9, 1800, 0.2)),
              ("FallCar", one_shot(0.3, 214, [(70, 0.7)], 0.4, 1200, 0.07)),
              ("PowerBoost", one_shot(0.7, 220, [(330, 0.35), (495, 0.25), (660, 0.15)], 0.3, 3000, 0.35, sweep=1.0))]
    return clips


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "assets", "Sounds")
    os.makedirs(folder, exist_ok=True)
    write_clip(folder, "Click", click())
    write_clip(folder, "Beep", beep())
    write_clip(folder, "EngineLoop", engine_loop())
    for name, samples in race_clips():
        write_clip(folder, name, samples)


if __name__ == "__main__":
    main()
