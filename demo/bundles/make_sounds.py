#!/usr/bin/env python3
"""Writes the demo's tiny sound effects as 16-bit mono WAV files into a folder.

Pure tones computed from fixed numbers, so every run writes the same bytes.
    make_sounds.py OUTPUT_DIR
"""
import math
import os
import struct
import sys
import wave

RATE = 8000
# name: (frequency in Hz, seconds)
SOUNDS = {"click": (1200.0, 0.03), "beep": (660.0, 0.12)}


def write(path, frequency, seconds):
    frames = int(RATE * seconds)
    data = b"".join(
        struct.pack("<h", int(round(12000 * math.sin(2 * math.pi * frequency * i / RATE) * (1 - i / frames))))
        for i in range(frames))
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(data)


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: make_sounds.py OUTPUT_DIR")
    os.makedirs(sys.argv[1], exist_ok=True)
    for name, (frequency, seconds) in sorted(SOUNDS.items()):
        write(os.path.join(sys.argv[1], name + ".wav"), frequency, seconds)


if __name__ == "__main__":
    main()
