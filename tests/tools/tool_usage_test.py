#!/usr/bin/env python3
"""The build scripts print their usage, not a shell error, when arguments are missing."""
import pathlib
import subprocess
import unittest

ROOT = pathlib.Path(__file__).resolve().parents[2]

SCRIPTS = {
    "tools/build-apk.sh": "usage: tools/build-apk.sh SOURCE_DIR OUTPUT.apk",
    "demo/bundles/build.sh": "usage: demo/bundles/build.sh BUILD_DIR OUTPUT_PACKAGE_DIR",
    "demo/panels/build.sh": "usage: demo/panels/build.sh BUILD_DIR OUTPUT_PACKAGE_DIR",
    "demo/tilemap/build.sh": "usage: demo/tilemap/build.sh BUILD_DIR OUTPUT_PACKAGE_DIR",
}


class ToolUsageTest(unittest.TestCase):
    def test_missing_arguments_print_the_usage_and_exit_2(self):
        for script, usage in SCRIPTS.items():
            for args in ([], ["only-one"]):
                with self.subTest(script=script, args=args):
                    run = subprocess.run(["bash", str(ROOT / script), *args], capture_output=True, text=True,
                                         cwd=ROOT)
                    self.assertEqual(run.returncode, 2, run.stderr)
                    self.assertEqual(run.stderr.strip(), usage)


if __name__ == "__main__":
    unittest.main()
