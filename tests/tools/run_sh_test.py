#!/usr/bin/env python3
"""What ./run.sh builds: the demo only its executables, the test run everything.

cmake and ctest are stand-ins on PATH that record their arguments, so the test
sees the build run.sh asks for without compiling anything."""
import os
import pathlib
import subprocess
import tempfile
import unittest

ROOT = pathlib.Path(__file__).resolve().parents[2]

STUB = """#!/bin/sh
echo "$(basename "$0") $*" >> "$RUN_SH_CALLS"
"""


class RunShTest(unittest.TestCase):
    def run_sh(self, mode):
        with tempfile.TemporaryDirectory() as tmp:
            tmp = pathlib.Path(tmp)
            bin_dir = tmp / "bin"
            bin_dir.mkdir()
            for tool in ("cmake", "ctest"):
                (bin_dir / tool).write_text(STUB)
                (bin_dir / tool).chmod(0o755)
            calls = tmp / "calls.txt"
            env = dict(os.environ, PATH=f"{bin_dir}:{os.environ['PATH']}", RUN_SH_CALLS=str(calls),
                       BUILD_DIR=str(tmp / "build"), JOBS="3")
            # The demo then fails for want of the executables the stand-in did not build.
            subprocess.run(["./run.sh", mode], cwd=ROOT, env=env, capture_output=True, text=True)
            return [line for line in calls.read_text().splitlines() if line.startswith("cmake --build")]

    def test_the_demo_builds_only_the_client_bundler_and_devserver(self):
        builds = self.run_sh("demo")
        self.assertEqual(len(builds), 1, builds)
        self.assertTrue(builds[0].endswith(" -j 3 --target client bundler devserver"), builds)

    def test_the_test_run_builds_every_target(self):
        builds = self.run_sh("test")
        self.assertEqual(len(builds), 1, builds)
        self.assertTrue(builds[0].endswith(" -j 3"), builds)


if __name__ == "__main__":
    unittest.main()
