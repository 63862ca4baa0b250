#!/usr/bin/env python3
"""Regenerates the placeholder sounds into a temporary folder and checks them against the
committed ones (byte for byte), then checks the loops' seams, clipping and the race sounds'
levels. Usage: check_placeholder_sounds.py SCRIPT SOUNDS_FOLDER"""

import math
import os
import struct
import subprocess
import sys
import tempfile
import wave

LOOPS = ["Drift", "BoostWind", "EngineLoop"]
RACE = ["Drift", "BoostStart", "BoostWind", "TurboCasual", "TurboClassic", "TurboMuscle", "TurboSports", "GearCasual",
        "GearClassic", "GearMuscle", "GearSports", "Scratch", "CrashSmall", "CrashBig", "FallCar", "PowerBoost"]


def samples(path):
    with wave.open(path) as w:
        n = w.getnframes()
        return [v / 32767.0 for v in struct.unpack("<%dh" % n, w.readframes(n))]


def main():
    script, folder = sys.argv[1], sys.argv[2]
    failures = []
    with tempfile.TemporaryDirectory() as tmp:
        subprocess.run([sys.executable, script, tmp], check=True, stdout=subprocess.DEVNULL)
        made = sorted(os.listdir(tmp))
        for name in made:
            with open(os.path.join(tmp, name), "rb") as a:
                fresh = a.read()
            path = os.path.join(folder, name)
            if not os.path.exists(path) or open(path, "rb").read() != fresh:
                failures.append("%s differs from what the script writes" % name)
    levels = {}
    for name in RACE + LOOPS:
        x = samples(os.path.join(folder, name + ".wav"))
        if max(abs(v) for v in x) >= 0.99:
            failures.append("%s clips" % name)
        if name in RACE:
            levels[name] = 20 * math.log10(math.sqrt(sum(v * v for v in x) / len(x)))
        if name in LOOPS:
            # The step across the seam is no larger than the clip's largest step inside.
            inner = max(abs(x[i + 1] - x[i]) for i in range(len(x) - 1))
            if abs(x[0] - x[-1]) > inner:
                failures.append("%s has a seam (%.3f, inner steps up to %.3f)" % (name, abs(x[0] - x[-1]), inner))
        elif abs(x[0]) > 0.01 or abs(x[-1]) > 0.01:
            failures.append("%s starts or ends with a click" % name)
    if max(levels.values()) - min(levels.values()) > 6.0:
        failures.append("race sound levels span %.1f dB: %s" % (max(levels.values()) - min(levels.values()), levels))
    if len(set(open(os.path.join(folder, n + ".wav"), "rb").read() for n in RACE)) != len(RACE):
        failures.append("two race sounds are the same")
    for f in failures:
        print("FAIL:", f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
