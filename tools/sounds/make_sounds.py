#!/usr/bin/env python3
"""Writes the program's built-in event sounds (resources/*.wav): short tones,
8-bit mono at 11025 Hz, so the resources stay a few kilobytes each.

Run from the source tree's top folder; the files are committed, so the build
does not need this script."""
import math
import os
import struct
import wave

RATE = 11025

# event file: list of (frequency Hz, milliseconds); frequency 0 is a pause
SOUNDS = {
    "GetScanCode.wav": [(1760, 70)],                          # one short high beep
    "NotGetScanCode.wav": [(440, 120), (0, 40), (330, 180)],  # falling pair
    "Attention.wav": [(880, 90), (0, 50), (880, 90)],         # two equal beeps
    "Confirm.wav": [(660, 80), (990, 110)],                   # rising pair
    "Restrict.wav": [(220, 260)],                              # one low buzz
}


def samples(parts):
    out = bytearray()
    for freq, ms in parts:
        count = RATE * ms // 1000
        for i in range(count):
            if freq == 0:
                out.append(128)
                continue
            # a few milliseconds of fade at both ends keep the tone from clicking
            fade = min(1.0, i / 40.0, (count - 1 - i) / 40.0)
            value = math.sin(2 * math.pi * freq * i / RATE) * 90 * fade
            out.append(128 + int(round(value)))
    return bytes(out)


def main():
    for name, parts in SOUNDS.items():
        path = os.path.join("resources", name)
        with wave.open(path, "wb") as w:
            w.setnchannels(1)
            w.setsampwidth(1)
            w.setframerate(RATE)
            w.writeframes(samples(parts))
        print(path, os.path.getsize(path))


if __name__ == "__main__":
    main()
