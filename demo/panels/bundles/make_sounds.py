#!/usr/bin/env python3
"""Writes the three button sounds of the panel demo as 16-bit mono WAV files.

Short decaying tones from fixed numbers, so every run writes the same bytes.
    make_sounds.py OUTPUT_DIR
"""
import math
import os
import struct
import sys
import wave

RATE = 8000
# clip name (what the button sound codes ask for): (frequency in Hz, seconds)
SOUNDS = {"普通按键音": (1200.0, 0.05), "返回按键音": (800.0, 0.08), "标签页按键音": (1600.0, 0.04)}


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    for name, (frequency, seconds) in SOUNDS.items():
        frames = int(RATE * seconds)
        data = b"".join(
            struct.pack("<h", int(round(12000 * math.sin(2 * math.pi * frequency * i / RATE) * (1 - i / frames))))
            for i in range(frames))
        with wave.open(os.path.join(out, name + ".wav"), "wb") as w:
            w.setnchannels(1)
            w.setsampwidth(2)
            w.setframerate(RATE)
            w.writeframes(data)


if __name__ == "__main__":
    main()
