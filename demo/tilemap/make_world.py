#!/usr/bin/env python3
"""Writes the sources of the demo world map into a folder:
  atlas.png      a 1024 x 1024 atlas; its first sub-tileset (64 tiles of 64 px)
                 holds grass (0), sand (1), water (2) and a wall (3)
  tiles.tileset  the tileset over it (tile 3 blocks)
  world.tilemap  a 40 x 25 map: ground (sea, beach, grass, a pond), walls, and
                 a fog layer over everything
                 (the record's XML form in UTF-16, as its declaration says)
"""
import struct
import sys
import zlib
from pathlib import Path

W, H = 40, 25
COLOURS = [(70, 150, 60), (220, 200, 120), (50, 90, 200), (90, 80, 80)]


def png(width, height, pixel):
    rows = b"".join(b"\0" + b"".join(bytes(pixel(x, y)) for x in range(width)) for y in range(height))
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b""))


def atlas_pixel(x, y):
    # PNG rows run top down; the sub-tileset's top-left tile is tile 0.
    if x < 512 and y < 512:
        tile = (y // 64) * 8 + x // 64
        if tile < len(COLOURS):
            return COLOURS[tile] + (255,)
    return (0, 0, 0, 0)


def compress(values):
    out, i = [], 0
    while i < len(values):
        j = i
        while j < len(values) and values[j] == values[i]:
            j += 1
        if j - i >= 2:
            out.append(-(j - i))
        out.append(values[i])
        i = j
    return out or [0]


def cell(x, y):
    """Ground tile: the sea in the north, its beach, grass, and a pond with a
    sandy shore south of the explorer's path (row 12)."""
    if y < 3:
        return 2
    if y < 6:
        return 1
    if 11 <= x <= 16 and 15 <= y <= 17:
        return 2
    if 10 <= x <= 17 and 14 <= y <= 18:
        return 1
    return 0


def layer(name, kind, values, order):
    tiles = "".join(f"<int>{v}</int>" for v in compress(values))
    return (f"<TileLayer><Tiles>{tiles}</Tiles><Visible>true</Visible><Name>{name}</Name>"
            f"<LayerType>{kind}</LayerType><SortingLayer>Default</SortingLayer>"
            f"<SortingOrder>{order}</SortingOrder><Depth>0</Depth></TileLayer>")


def main(out):
    out = Path(out)
    out.mkdir(parents=True, exist_ok=True)
    (out / "atlas.png").write_bytes(png(1024, 1024, atlas_pixel))
    collision = [0] * 64
    collision[3] = 2
    (out / "tiles.tileset").write_text(
        '{"tileWidth": 64, "tileHeight": 64, "tilesPerRow": 8, "atlas": {"asset": "maps/atlas.png"},\n'
        ' "slots": [[{"name": "A", "rect": [0, 512, 512, 512]}]],\n'
        f' "collision": {collision}}}\n')
    ground = [cell(x, y) for y in range(H) for x in range(W)]
    walls = [3 if (x == 20 and 8 <= y < 20) else -1 for y in range(H) for x in range(W)]
    fog = [2147483647] * (W * H)  # fully fogged: -1 stored shifted right by one bit
    xml = ('<?xml version="1.0" encoding="utf-16"?><TileMap><Metadata><version>1.2.4</version>'
           '<compressedTileData>true</compressedTileData></Metadata>'
           f'<TileMapWidth>{W}</TileMapWidth><TileMapHeight>{H}</TileMapHeight><TileData>'
           + layer("ground", "Ground", ground, 0) + layer("walls", "Ground", walls, 1)
           + layer("objects", "Objects", [-1] * (W * H), 2) + layer("fog", "FogOfWar", fog, 3)
           + '</TileData></TileMap>')
    # What the declaration names, as the client's own SaveToFile writes it:
    # UTF-16, little-endian, with a byte order mark.
    (out / "world.tilemap").write_bytes(b"\xff\xfe" + xml.encode("utf-16-le"))


if __name__ == "__main__":
    main(sys.argv[1])
