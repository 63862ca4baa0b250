#!/usr/bin/env python3
"""Writes the placeholder sound clips into assets/Sounds/ until the game's own sounds exist.

Every clip is mono, 16-bit PCM at 22050 Hz and shorter than a second. The output depends on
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


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "assets", "Sounds")
    os.makedirs(folder, exist_ok=True)
    write_clip(folder, "Click", click())
    write_clip(folder, "Beep", beep())
    write_clip(folder, "EngineLoop", engine_loop())


if __name__ == "__main__":
    main()
