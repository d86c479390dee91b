#!/usr/bin/env python3
"""Rejects includes that point up the declared layer order.

The order is read from the ```layers block of docs/architecture.md: one line per
tree, folders from the bottom up, "<" between levels and "," between folders of
one level. A file may include its own folder, any folder of a lower level, and
nothing of its tree's higher levels or of a higher tree. Files directly in a
tree's root (engine/EngineTypes.cpp) stand above all of its folders.
"""
import pathlib
import re
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')


def read_order():
    text = (ROOT / "docs" / "architecture.md").read_text(encoding="utf-8")
    block = re.search(r"```layers\n(.*?)```", text, re.S)
    if not block:
        sys.exit("check-layers: docs/architecture.md has no ```layers block")
    trees = []
    for line in block.group(1).splitlines():
        if not line.strip():
            continue
        tree, order = line.split(":", 1)
        levels = [[f.strip() for f in level.split(",")] for level in order.split("<")]
        trees.append((tree.strip(), {folder: i for i, level in enumerate(levels) for folder in level}))
    return trees


def locate(path, trees):
    """(tree index, level, folder) of a repository-relative path, or None."""
    parts = path.split("/")
    for t, (tree, levels) in enumerate(trees):
        if parts[0] != tree:
            continue
        if len(parts) == 2:
            return t, len(levels), "(root)"
        best = None
        for folder, level in levels.items():
            fparts = folder.split("/")
            if parts[1 : 1 + len(fparts)] == fparts and (best is None or len(fparts) > len(best[2].split("/"))):
                best = (t, level, folder)
        return best or (t, None, parts[1])
    return None


def main():
    trees = read_order()
    problems = []
    for tree, _ in trees:
        for src in sorted((ROOT / tree).rglob("*")):
            if src.suffix not in (".h", ".cpp", ".hpp", ".cc"):
                continue
            rel = src.relative_to(ROOT).as_posix()
            here = locate(rel, trees)
            if here[1] is None:
                problems.append(f"{rel}: folder '{here[2]}' is not in the declared layer order")
                continue
            for n, line in enumerate(src.read_text(encoding="utf-8", errors="replace").splitlines(), 1):
                m = INCLUDE.match(line)
                if not m:
                    continue
                there = locate(m.group(1), trees)
                if there is None:
                    continue
                if there[0] > here[0]:
                    problems.append(f"{rel}:{n}: includes \"{m.group(1)}\": {trees[here[0]][0]}/ may not include {trees[there[0]][0]}/")
                elif there[0] == here[0] and there[2] != here[2] and (there[1] is None or there[1] >= here[1]):
                    problems.append(
                        f"{rel}:{n}: includes \"{m.group(1)}\": '{there[2]}' is not below '{here[2]}' in the layer order")
    for p in problems:
        print(p, file=sys.stderr)
    if problems:
        print(f"check-layers: {len(problems)} include(s) against the layer order (docs/architecture.md)", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
