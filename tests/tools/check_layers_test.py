#!/usr/bin/env python3
"""Plants one include at a time in a small tree and asks tools/check-layers.py about it."""
import pathlib
import subprocess
import sys
import tempfile
import unittest

CHECKER = pathlib.Path(__file__).resolve().parents[2] / "tools" / "check-layers.py"

ORDER = """# Architecture
```layers
engine: core < net < script
game: framework < net < startup
```
"""

# Headers every planted tree has, so an include can name a file that exists.
HEADERS = [
    "engine/core/Object.h", "engine/net/Socket.h", "engine/script/Vm.h",
    "game/framework/Facade.h", "game/net/NetworkManager.h", "game/startup/Boot.h",
    "tests/support/TestEngine.h", "tests/game/Fixture.h", "apps/client/Host.h",
]

# (file that includes, include line, expected to be refused)
CASES = [
    ("engine/net/Socket.cpp", '#include "engine/core/Object.h"', False),
    ("engine/net/Socket.cpp", '#include "Socket.h"', False),
    ("engine/net/Socket.cpp", '#include "../core/Object.h"', False),
    ("engine/net/Socket.cpp", "#include <vector>", False),
    ("engine/net/Socket.cpp", '#include "lua.h"', False),
    ("engine/net/Socket.cpp", '#include "engine/script/Vm.h"', True),
    ("engine/net/Socket.cpp", '#include "../script/Vm.h"', True),
    ("engine/net/Socket.cpp", "#include <engine/script/Vm.h>", True),
    ("engine/net/Socket.cpp", '#include "../../game/framework/Facade.h"', True),
    ("engine/net/Socket.cpp", "#include <game/framework/Facade.h>", True),
    ("engine/net/Socket.inl", '#include "engine/script/Vm.h"', True),
    ("engine/net/Socket.cxx", '#include "engine/script/Vm.h"', True),
    ("engine/core/Object.cpp", '#include "engine/core/Missing.h"', True),
    ("engine/core/Object.cpp", '#include "tests/support/TestEngine.h"', True),
    ("engine/audio/Mixer.cpp", '#include "engine/core/Object.h"', True),
    ("game/net/NetworkManager.cpp", '#include "game/framework/Facade.h"', False),
    ("game/net/NetworkManager.cpp", '#include "engine/script/Vm.h"', False),
    ("game/net/NetworkManager.cpp", '#include "game/startup/Boot.h"', True),
    ("tests/engine/net/SocketTest.cpp", '#include "engine/net/Socket.h"', False),
    ("tests/engine/net/SocketTest.cpp", '#include "tests/support/TestEngine.h"', False),
    ("tests/engine/net/SocketTest.cpp", '#include "game/net/NetworkManager.h"', True),
    ("tests/engine/net/SocketTest.cpp", '#include "../../game/Fixture.h"', True),
    ("tests/support/TestEngine.cpp", '#include "game/framework/Facade.h"', True),
    ("tests/game/net/NetTest.cpp", '#include "game/startup/Boot.h"', False),
    ("apps/client/Host.cpp", '#include "game/startup/Boot.h"', False),
    ("bench/NetBench.cpp", '#include "game/net/NetworkManager.h"', False),
]


def refused(path, line):
    with tempfile.TemporaryDirectory() as tmp:
        root = pathlib.Path(tmp)
        (root / "docs").mkdir()
        (root / "docs" / "architecture.md").write_text(ORDER)
        for h in HEADERS:
            (root / h).parent.mkdir(parents=True, exist_ok=True)
            (root / h).write_text("#pragma once\n")
        (root / path).parent.mkdir(parents=True, exist_ok=True)
        (root / path).write_text(line + "\n")
        run = subprocess.run([sys.executable, str(CHECKER), "--root", str(root)], capture_output=True, text=True)
        return run.returncode != 0, run.stderr


class CheckLayersTest(unittest.TestCase):
    def test_each_planted_include_is_judged_by_what_it_names(self):
        for path, line, expected in CASES:
            with self.subTest(path=path, line=line):
                got, stderr = refused(path, line)
                self.assertEqual(got, expected, stderr)
                if expected:
                    self.assertIn(path, stderr)


if __name__ == "__main__":
    unittest.main()
