// The script runner, driven as a CI job drives it: real scripts in a folder,
// the exit status, stdout and stderr.

#include "engine/core/FileUtil.h"
#include "tests/support/Command.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <string>

using testing_support::TempDir;

namespace {

// Runs the luarun program on scripts the tests write and judges it by exit status, standard output
// and standard error. Script fills the scripts folder, then Run starts the program on it with a
// device folder beside it and collects the three results. Statuses seen here are 0 for a finished
// run, 1 for a script error, 2 for bad arguments, or the number a script quits with. Fixed time
// steps make frame counts predictable.
const std::string kRunner = std::string(TEST_BINARY_DIR) + "/apps/luarun/luarun";

struct Result {
  int status;
  std::string out;
  std::string err;
};

class LuarunTest : public ::testing::Test {
 protected:
  void Script(const std::string& relative, const std::string& code) { dir.Write("scripts/" + relative, code); }
  // An empty scripts argument means the test's own scripts folder. The device folder is the same
  // for all runs within one test, so what one run leaves there is present for the next.
  Result Run(const std::string& args, const std::string& scripts = "") {
    // The command's output carries only stdout, so stderr goes through a file. The shell empties
    // that file at each run, and no old message can match.
    std::string errFile = dir / "stderr.txt";
    std::string cmd = kRunner + " --device " + (dir / "device") + " " + args + " " +
                      (scripts.empty() ? dir / "scripts" : scripts) + " 2>" + errFile;
    testing_support::CommandResult r = testing_support::RunCommand(cmd);
    return {r.status, r.output, engine::fs::ReadFile(errFile).value_or("")};
  }
  TempDir dir;
};

TEST_F(LuarunTest, MainAndOnInitOKRunAndAScriptQuitsWithItsExitCode) {
  Script("Main.lua", R"(
    Game = {}
    function Game.OnInitOK() print("init ok") end
    function Main()
      print("main")
      coroutine.start(function() coroutine.wait(0.5) print("frame " .. Engine.Time.frameCount) Engine.Application.Quit(3) end)
    end)");
  // Waiting 0.5 s at 0.25 s a frame takes two frames, hence "frame 2". The budget of 100 is only a
  // backstop: ending on it would give status 0, not 3.
  Result r = Run("--fixed-dt 0.25 --frames 100");
  EXPECT_EQ(r.status, 3);
  // Searching for both lines as one string also proves their order, Main before OnInitOK, with
  // nothing printed between.
  EXPECT_NE(r.out.find("[INFO] main\n[INFO] init ok\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("[INFO] frame 2\n"), std::string::npos) << r.out;
}

TEST_F(LuarunTest, TheBudgetEndsTheRunWithStatusZeroAndTheQuitHooksRun) {
  Script("Main.lua", R"(
    frames = 0
    function Main() UpdateBeat:Add(function() frames = frames + 1 end) end
    function OnApplicationQuit() print("frames " .. frames) end)");
  Result frames = Run("--fixed-dt 0.1 --frames 5");
  EXPECT_EQ(frames.status, 0);
  EXPECT_NE(frames.out.find("[INFO] frames 5\n"), std::string::npos) << frames.out;
  // One second at 0.25 s a frame is 4 updates. The step is exact in binary, so the sum reaches 1
  // without rounding error.
  Result seconds = Run("--fixed-dt 0.25 --seconds 1");
  EXPECT_NE(seconds.out.find("[INFO] frames 4\n"), std::string::npos) << seconds.out;
}

TEST_F(LuarunTest, AnUncaughtScriptErrorPrintsMessageAndTracebackAndFailsTheRun) {
  // The rows fail at different moments: while the file loads, inside Main, and in a coroutine or
  // beat after Main has returned. The message must carry the script's name and line.
  struct Case {
    const char* name;
    const char* main;
    const char* message;
  } cases[] = {
      {"in Main", "function Main()\n  error('broken main')\nend", "Main.lua:2: broken main"},
      {"at load", "local x = nil + 1\nfunction Main() end", "Main.lua:1: attempt to perform arithmetic on a nil value"},
      {"in a routine", "function Main() coroutine.start(function() coroutine.step() error('late') end) end",
       "Main.lua:1: late"},
      {"in a beat", "function Main() UpdateBeat:Add(function() error('beat') end) end", "Main.lua:1: beat"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Script("Main.lua", c.main);
    // Ten frames leave room for the coroutine and beat errors, which come only once frames are
    // running.
    Result r = Run("--fixed-dt 0.1 --frames 10");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("stack traceback:"), std::string::npos) << r.err;
  }
}

TEST_F(LuarunTest, TheScriptDirectoryIsSearchedBeforeTheDevicesScripts) {
  // This is under the folder Run passes as --device. Shared exists in both places and shows which
  // wins; OnlyDevice shows that the device is still searched when the script folder lacks a
  // module.
  dir.Write("device/Android/data/com.game417.client/files/Lua64/Shared.lua", "return 'device'");
  dir.Write("device/Android/data/com.game417.client/files/Lua64/OnlyDevice.lua", "return 'device only'");
  Script("Shared.lua", "return 'scripts'");
  Script("Main.lua", "function Main() print(require('Shared') .. ' ' .. require('OnlyDevice')) end");
  Result r = Run("--fixed-dt 0.1 --frames 1");
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.out.find("[INFO] scripts device only\n"), std::string::npos) << r.out;
}

TEST_F(LuarunTest, AVmRebuiltAfterCloseStillFindsTheScriptDirectory) {
  // OnInitOK closes the VM that is running it and starts another, whose Main must load Helper
  // through the script folder again.
  Script("Main.lua", R"(
    function Main() print("main " .. require("Helper")) end
    Game = {}
    function Game.OnInitOK()
      local mgr = Engine.GameObject.Find('GameManager'):GetComponent('LuaManager')
      mgr:Close()
      mgr:InitStart()
    end)");
  Script("Helper.lua", "return 'helper'");
  Result r = Run("--fixed-dt 0.1 --frames 2");
  EXPECT_EQ(r.status, 0) << r.err;
  size_t first = r.out.find("[INFO] main helper\n");
  ASSERT_NE(first, std::string::npos) << r.out;
  // The search resumes one character past the first match, so a single line cannot count twice.
  EXPECT_NE(r.out.find("[INFO] main helper\n", first + 1), std::string::npos) << "the second VM ran Main: " << r.out;
}

TEST_F(LuarunTest, TheLogCanAlsoGoToAJsonLinesFile) {
  Script("Main.lua", "function Main() print('to the file') end");
  Result r = Run("--fixed-dt 0.1 --frames 1 --log-json " + (dir / "log.jsonl"));
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(engine::fs::ReadFile(dir / "log.jsonl").value_or("").find(R"("text":"to the file")"), std::string::npos);
}

TEST_F(LuarunTest, BadArgumentsExitWithStatusTwoAndOneClearMessage) {
  // A valid script folder, so that rows without a folder of their own can fail only on their
  // options.
  Script("Main.lua", "function Main() end");
  dir.Write("empty/readme.txt", "");
  struct Case {
    std::string args;
    std::string scripts;
    std::string message;
  } cases[] = {
      {"", dir / "missing", "luarun: not a directory: " + (dir / "missing")},
      {"", dir / "empty", "luarun: " + (dir / "empty") + " has no Main.lua"},
      {dir / "scripts", dir / "scripts", "luarun: unexpected argument " + (dir / "scripts")},
      {"--frames 1 --seconds 1", "", "luarun: --frames and --seconds exclude each other"},
      {"--set Nope=1", "",
       "luarun: unknown build setting 'Nope' (the build settings: CheckHost, ContentUrl, DownloadConcurrency, "
       "GameHost, GameScheme, MineHost)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args + " " + c.scripts);
    Result r = Run(c.args, c.scripts);
    EXPECT_EQ(r.status, 2);
    // Only the first line of stderr is compared, but in full, so further text may follow the
    // message.
    EXPECT_EQ(r.err.substr(0, r.err.find('\n')), c.message);
  }
}

}  // namespace
