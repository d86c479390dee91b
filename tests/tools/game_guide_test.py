#!/usr/bin/env python3
"""Runs every shell block of docs/game-guide.md, in order, in an empty folder.

  tests/tools/game_guide_test.py BUILD_DIR
"""
import os
import pathlib
import re
import subprocess
import sys
import tempfile
import unittest

ROOT = pathlib.Path(__file__).resolve().parents[2]
BUILD = pathlib.Path(sys.argv.pop(1) if len(sys.argv) > 1 else ROOT / "build").resolve()


class GameGuideTest(unittest.TestCase):
    def test_the_guides_commands_make_a_game_that_updates_and_starts(self):
        text = (ROOT / "docs" / "game-guide.md").read_text(encoding="utf-8")
        blocks = re.findall(r"```sh\n(.*?)```", text, re.S)
        self.assertGreater(len(blocks), 5)
        script = "set -euo pipefail\n" + "\n".join(blocks)
        with tempfile.TemporaryDirectory() as tmp:
            env = dict(os.environ, REPO=str(ROOT), BUILD=str(BUILD))
            run = subprocess.run(["bash", "-c", script], cwd=tmp, env=env, capture_output=True, text=True,
                                 timeout=120)
            log = pathlib.Path(tmp, "run.log")
            detail = run.stdout + run.stderr + (log.read_text(errors="replace") if log.exists() else "")
            self.assertEqual(run.returncode, 0, detail)


if __name__ == "__main__":
    unittest.main()
