// Scripted input in headless runs of the panel demo: taps, presses, drags of
// its goods list and typing into its name field, each on its frame, observed
// through the demo's own prints and the screenshots.

#include "engine/assets/Hash128.h"
#include "engine/core/FileUtil.h"
#include "tests/support/Command.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using testing_support::TempDir;

namespace {

// Runs the panel demo headless with taps, key presses and drags set for given frames, then checks
// the demo's printed lines or compares screenshots. The package and a starting script are made
// once for the suite, while Run gives each run its own device folder and, when there are steps,
// its own input file. Shot reduces a picture to a digest, so equal digests stand for equal frames.
// The fixed time step lets two runs with the same input be compared.
const std::string kRunner = std::string(TEST_BINARY_DIR) + "/apps/luarun/luarun";

// On the 1280 x 720 screen, from the top left: Main's Shop button, then on
// Shop: Buy, Back, the name field and the goods list.
constexpr const char* kShop = "440,360";
// This spot belongs to the window that Shop opens, so a tap here must come on a later frame than
// the one on Shop.
constexpr const char* kBuy = "640,360";

class ScriptedInputTest : public ::testing::Test {
 protected:
  // Building the package is shared by all tests of the suite, so it must not depend on a single
  // test's folder. If the build fails, the assertion leaves this function before the script is
  // written.
  static void SetUpTestSuite() {
    package_ = new TempDir;
    std::string cmd = std::string(TEST_SOURCE_DIR) + "/demo/panels/build.sh " + TEST_BINARY_DIR + " " +
                      (*package_ / "panels") + " >/dev/null";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    // The demo presses its own buttons unless told a host gives the input.
    package_->Write("scripts/Main.lua", std::string("PanelDemoAutoplay = false\ndofile('") + TEST_SOURCE_DIR +
                                            "/demo/panels/scripts/Main.lua')\n");
  }
  // Deleting the object ends the shared folder's life after the last test; the pointer is cleared
  // so that it does not dangle.
  static void TearDownTestSuite() {
    delete package_;
    package_ = nullptr;
  }

  // A fresh device each run; lines are written to an --input file.
  testing_support::CommandResult Run(const std::string& args, const std::vector<std::string>& lines = {},
                                     int frames = 60) {
    // Counted up before use, so the first run gets device1 and input1.jsonl, and no run sees the
    // state of an earlier one in the same test.
    ++runs_;
    std::string device = dir / ("device" + std::to_string(runs_));
    std::string input;
    // Without steps the --input option is left out altogether, rather than pointing at an empty
    // file.
    if (!lines.empty()) {
      std::string text;
      for (const auto& l : lines) text += l + "\n";
      // The command needs the full path, while Write below takes the name relative to the folder.
      input = dir / ("input" + std::to_string(runs_) + ".jsonl");
      dir.Write("input" + std::to_string(runs_) + ".jsonl", text);
      input = " --input " + input;
    }
    return testing_support::RunCommand(kRunner + " --device " + device + " --platform ios --package " +
                                       (*package_ / "panels") + " --fixed-dt 0.0333 --frames " +
                                       std::to_string(frames) + " " + args + input + " " + (*package_ / "scripts") +
                                       " 2>&1");
  }
  // The screenshot's digest (a failure prints 32 characters, not the PNG).
  std::string Shot(const std::string& name) {
    auto png = engine::fs::ReadFile(dir / name);
    return png ? engine::Md5Hex(*png) : "<none>";
  }

  static TempDir* package_;
  TempDir dir;
  int runs_ = 0;
};
TempDir* ScriptedInputTest::package_ = nullptr;

TEST_F(ScriptedInputTest, PointerStepsPressTheButtonsTheyLandOn) {
  // Taps go in as --tap X,Y@FRAME and the other steps as lines of the input file. A press that
  // moves 5 by 2 pixels before its release still counts as a click, while one dragged from 440,360
  // to 900,600 does not. The goods drag goes 140 pixels up over 5 frames, since y counts from the
  // top, and must show at least the two listed positions.
  struct Case {
    const char* name;
    std::string taps;
    std::vector<std::string> lines;
    std::vector<std::string> want, notWant;
  } cases[] = {
      {"a tap on Shop",
       std::string("--tap ") + kShop + "@20",
       {},
       {"[PANELS] pressed Shop", "MainPanel -> ShopPanel"},
       {}},
      {"a tap beside it", "--tap 100,600@20", {}, {}, {"pressed"}},
      {"a tap before the window is open", std::string("--tap ") + kShop + "@1", {}, {}, {"pressed"}},
      {"Shop, then Buy on the next window",
       std::string("--tap ") + kShop + "@20 --tap " + kBuy + "@30",
       {},
       {"pressed Shop", "pressed Buy", "[PANELS] pop TipEx shown"},
       {}},
      {"press and release frames apart",
       "",
       {R"({"frame":20,"type":"press","x":440,"y":360})", R"({"frame":22,"type":"move","x":445,"y":362})",
        R"({"frame":25,"type":"release","x":445,"y":362})"},
       {"pressed Shop"},
       {}},
      {"a press dragged off the button",
       "",
       {R"({"frame":20,"type":"drag","x":440,"y":360,"toX":900,"toY":600,"frames":5})"},
       {},
       {"pressed"}},
      {"a drag up the goods list",
       std::string("--tap ") + kShop + "@20",
       {R"({"frame":30,"type":"drag","x":940,"y":560,"toX":940,"toY":420,"frames":5})"},
       {"[PANELS] goods at 0.93", "[PANELS] goods at 0.72"},
       {"pressed Buy"}},
      {"the wheel over the goods list",
       std::string("--tap ") + kShop + "@20",
       {R"({"frame":30,"type":"scroll","x":940,"y":480,"dx":0,"dy":-1})"},
       {"[PANELS] goods at"},
       {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto r = Run(c.taps, c.lines);
    EXPECT_EQ(r.status, 0) << r.output;
    for (const auto& w : c.want) EXPECT_NE(r.output.find(w), std::string::npos) << w << "\n" << r.output;
    // Absence is checked over the whole output, so an unwanted press on any frame fails the row.
    for (const auto& w : c.notWant) EXPECT_EQ(r.output.find(w), std::string::npos) << w << "\n" << r.output;
  }
}

TEST_F(ScriptedInputTest, TypedTextShowsInTheFocusedFieldAndBackspaceTakesItBack) {
  // Frame 25 lies between the tap that opens Shop at 20 and the first typing at 30, so the field
  // exists before it is tapped and has focus before text arrives.
  const std::string focus = R"({"frame":25,"type":"tap","x":940,"y":210})";
  ASSERT_EQ(Run(std::string("--tap ") + kShop + "@20 --screenshot " + (dir / "plain.png")).status, 0);
  ASSERT_EQ(Run(std::string("--tap ") + kShop + "@20 --screenshot " + (dir / "focused.png"), {focus}).status, 0);
  ASSERT_EQ(Run(std::string("--tap ") + kShop + "@20 --screenshot " + (dir / "typed.png"),
                {focus, R"({"frame":30,"type":"text","text":"Hi 你好"})"})
                .status,
            0);
  // The same steps as the run before, but on another device folder, to show that the picture
  // depends on the input alone.
  ASSERT_EQ(Run(std::string("--tap ") + kShop + "@20 --screenshot " + (dir / "again.png"),
                {focus, R"({"frame":30,"type":"text","text":"Hi 你好"})"})
                .status,
            0);
  // Two letters and two Backspace keys, one a frame at 31 and 32, which should leave the field
  // empty but still focused.
  ASSERT_EQ(Run(std::string("--tap ") + kShop + "@20 --screenshot " + (dir / "erased.png"),
                {focus, R"({"frame":30,"type":"text","text":"ab"})", R"({"frame":31,"type":"key","key":"Backspace"})",
                 R"({"frame":32,"type":"key","key":"Backspace"})"})
                .status,
            0);
  // The focusing tap is left out here, and only the text is sent.
  ASSERT_EQ(Run(std::string("--tap ") + kShop + "@20 --screenshot " + (dir / "unfocused.png"),
                {R"({"frame":30,"type":"text","text":"Hi 你好"})"})
                .status,
            0);
  // Compared with the focused picture, not the plain one, because focus alone may change the
  // field's look and would hide missing text.
  EXPECT_NE(Shot("typed.png"), Shot("focused.png"));
  EXPECT_EQ(Shot("typed.png"), Shot("again.png"));  // the same input gives the same frame
  EXPECT_EQ(Shot("erased.png"), Shot("focused.png"));
  EXPECT_EQ(Shot("unfocused.png"), Shot("plain.png"));  // nothing focused: the text goes nowhere
}

TEST_F(ScriptedInputTest, ABadInputFileIsABadArgument) {
  // The tap has no y, so the file is refused with status 2, the status for bad arguments.
  auto r = Run("", {R"({"frame":3,"type":"tap","x":1})"});
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.output.find("luarun: --input: "), std::string::npos) << r.output;
  // Only the end of the file name is matched, as the temporary folder before it varies. The 1
  // after it is the line of the input file at fault.
  EXPECT_NE(r.output.find(".jsonl:1: \"y\" must be a number"), std::string::npos) << r.output;
}

}  // namespace
