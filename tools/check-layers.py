#!/usr/bin/env python3
"""Rejects includes that point up the declared layer order.

The order is read from the ```layers block of docs/architecture.md: one line per
tree, folders from the bottom up, "<" between levels and "," between folders of
one level. A file may include its own folder, any folder of a lower level, and
nothing of its tree's higher levels or of a higher tree. Files directly in a
tree's root (engine/EngineTypes.cpp) stand above all of its folders.

Every include of every tracked C/C++ source is resolved to the file it names,
whatever its spelling ("x.h" beside the file, "../net/x.h", <engine/core/x.h>),
so no spelling slips past. Outside the trees:
- the product (the trees) includes nothing of tests/, apps/ or bench/;
- tests/engine/ and tests/support/ (shared by the engine's tests) include no
  header of the trees above engine/, nor tests/game/;
- an include that looks like one of ours ("engine/...", "../x.h") must name a
  file that exists.

  tools/check-layers.py [--root DIR]
"""
import argparse
import pathlib
import re
import subprocess
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^">]+)[">]')
SOURCE_SUFFIXES = {".h", ".hh", ".hpp", ".inl", ".ipp", ".c", ".cc", ".cpp", ".cxx"}
# Top-level folders whose files the product may not include.
CONSUMERS = ("tests", "apps", "bench")
# Test folders that stand beside the engine: they may use the engine only.
ENGINE_TESTS = ("tests/engine/", "tests/support/")


def read_order(root):
    text = (root / "docs" / "architecture.md").read_text(encoding="utf-8")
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


def tracked_sources(root):
    """Repository-relative paths of every tracked source file (every file when not a git tree)."""
    try:
        out = subprocess.run(["git", "ls-files", "-z"], cwd=root, capture_output=True, check=True).stdout
        names = [n for n in out.decode("utf-8", "replace").split("\0") if n]
    except (OSError, subprocess.CalledProcessError):
        names = [p.relative_to(root).as_posix() for p in root.rglob("*") if p.is_file()]
    return sorted(n for n in names if pathlib.PurePosixPath(n).suffix in SOURCE_SUFFIXES and not n.startswith("build"))


def locate(path, trees):
    """(tree index, level, folder) of a repository-relative path, or None outside the trees."""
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


def resolve(root, rel, kind, name, ours):
    """The repository-relative path an include names, None for a system header, or "" when it
    looks like one of ours but names no file."""
    candidates = []
    if kind == '"':
        candidates.append(pathlib.PurePosixPath(rel).parent / name)
    candidates.append(pathlib.PurePosixPath(name))
    for c in candidates:
        parts = []
        for p in c.parts:
            if p == "..":
                if not parts:
                    break
                parts.pop()
            elif p != ".":
                parts.append(p)
        else:
            path = "/".join(parts)
            if (root / path).is_file():
                return path
    first = pathlib.PurePosixPath(name).parts[0]
    if first in ours or first == "..":
        return ""
    return None


def check_file(root, rel, trees, ours):
    problems = []
    here = locate(rel, trees)
    if here is not None and here[1] is None:
        return [f"{rel}: folder '{here[2]}' is not in the declared layer order"]
    text = (root / rel).read_text(encoding="utf-8", errors="replace")
    for n, line in enumerate(text.splitlines(), 1):
        m = INCLUDE.match(line)
        if not m:
            continue
        kind, name = m.groups()
        target = resolve(root, rel, kind, name, ours)
        if target is None:
            continue
        where = f"{rel}:{n}: includes {kind}{name}{'>' if kind == '<' else chr(34)}"
        if target == "":
            problems.append(f"{where}: names no file of the repository")
            continue
        there = locate(target, trees)
        if here is not None:
            if there is None:
                if target.split("/")[0] in CONSUMERS:
                    problems.append(f"{where}: {trees[here[0]][0]}/ may not include {target.split('/')[0]}/")
            elif there[0] > here[0]:
                problems.append(f"{where}: {trees[here[0]][0]}/ may not include {trees[there[0]][0]}/")
            elif there[0] == here[0] and there[2] != here[2] and (there[1] is None or there[1] >= here[1]):
                problems.append(f"{where}: '{there[2]}' is not below '{here[2]}' in the layer order")
        elif rel.startswith(ENGINE_TESTS):
            engine_tree = next(i for i, (tree, _) in enumerate(trees) if tree == "engine")
            if (there is not None and there[0] > engine_tree) or target.startswith("tests/game/"):
                problems.append(f"{where}: tests of the engine may not include {target.split('/')[0]}/ "
                                "(move the test under tests/game/)")
    return problems


def main(argv=None):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--root", type=pathlib.Path, default=pathlib.Path(__file__).resolve().parent.parent)
    args = parser.parse_args(argv)
    root = args.root.resolve()
    trees = read_order(root)
    ours = {tree for tree, _ in trees} | set(CONSUMERS)
    problems = []
    for rel in tracked_sources(root):
        problems += check_file(root, rel, trees, ours)
    for p in problems:
        print(p, file=sys.stderr)
    if problems:
        print(f"check-layers: {len(problems)} include(s) against the layer order (docs/architecture.md)", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
