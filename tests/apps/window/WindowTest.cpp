// The hosts' desktop window on an Xvfb display, driven as a person drives it:
// xdotool clicks a real button and types into a field, the window is resized
// and closed as a window manager closes it, and what the window shows is read
// back with ImageMagick's import. The run's input record then replays
// headless, twice, to the same frames.

#include "engine/assets/Hash128.h"
#include "engine/core/FileUtil.h"
#include "engine/render/Texture2D.h"
#include "tests/support/Command.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestEngine.h"
#include "tests/support/Xvfb.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <string>
#include <thread>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

using testing_support::TempDir;

namespace {

using testing_support::Xvfb;

const std::string kRunner = std::string(TEST_BINARY_DIR) + "/apps/luarun/luarun";
using Clock = std::chrono::steady_clock;

// A host process in the background, its output into a file.
class Background {
 public:
  Background(const std::string& command, const std::string& output) : output_(output) {
    pid_ = fork();
    if (pid_ == 0) {
      execl("/bin/sh", "sh", "-c", ("exec " + command + " >'" + output + "' 2>&1").c_str(),
            static_cast<char*>(nullptr));
      _exit(127);
    }
  }
  ~Background() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }
  std::string Output() const { return engine::fs::ReadFile(output_).value_or(""); }
  // Waits for text in the output (the sentinel of a step), up to 60 s.
  bool WaitFor(const std::string& text) const {
    for (auto until = Clock::now() + std::chrono::seconds(60); Clock::now() < until;) {
      if (Output().find(text) != std::string::npos) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
  }
  // The exit status once it ends, -1 after 60 s or on a signal.
  int Wait() {
    for (auto until = Clock::now() + std::chrono::seconds(60); Clock::now() < until;) {
      int status = 0;
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return -1;
  }

 private:
  pid_t pid_ = -1;
  std::string output_;
};

class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (xvfb.display().empty()) GTEST_SKIP() << "Xvfb could not start";
    std::string cmd = std::string(TEST_SOURCE_DIR) + "/demo/panels/build.sh " + TEST_BINARY_DIR + " " +
                      (dir / "panels") + " >/dev/null";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    dir.Write("scripts/Main.lua", std::string("PanelDemoAutoplay = false\ndofile('") + TEST_SOURCE_DIR +
                                      "/demo/panels/scripts/Main.lua')\n");
  }
  std::string X(const std::string& command) { return "env DISPLAY=" + xvfb.display() + " " + command; }
  std::string Run(const std::string& command) {
    auto r = testing_support::RunCommand(X(command) + " 2>&1");
    EXPECT_EQ(r.status, 0) << command << ": " << r.output;
    return r.output;
  }
  std::string Host(const std::string& args) {
    return kRunner + " --device " + (dir / "device") + " --platform ios --package " + (dir / "panels") + " " + args +
           " " + (dir / "scripts");
  }
  // What the window shows, as a texture (rows bottom-up).
  std::unique_ptr<engine::Texture2D> Shot(const std::string& window, const std::string& name) {
    Run("import -window " + window + " '" + (dir / name) + "'");
    auto png = engine::fs::ReadFile(dir / name);
    auto texture = std::make_unique<engine::Texture2D>(1, 1);
    if (!png || !texture->LoadImage(std::span(reinterpret_cast<const uint8_t*>(png->data()), png->size())))
      return nullptr;
    return texture;
  }
  // The pixel at (x, y) from the top left of the window.
  static engine::Color32 At(const engine::Texture2D& t, int x, int y) { return t.GetPixel32(x, t.height() - 1 - y); }
  // Waits until the window shows colour at (x, y) (frames arrive in real time).
  bool WaitForColour(const std::string& window, int x, int y, engine::Color32 want, int width = 0) {
    for (auto until = Clock::now() + std::chrono::seconds(60); Clock::now() < until;) {
      auto t = Shot(window, "wait.png");
      if (t && (width == 0 || t->width() == width) && x < t->width() && y < t->height()) {
        engine::Color32 c = At(*t, x, y);
        if (std::abs(c.r - want.r) <= 2 && std::abs(c.g - want.g) <= 2 && std::abs(c.b - want.b) <= 2) return true;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }
  // Closes the window the way a window manager does: WM_DELETE_WINDOW.
  void Close(const std::string& window) {
    Display* d = XOpenDisplay(xvfb.display().c_str());
    ASSERT_NE(d, nullptr);
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = std::stoul(window);
    e.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = static_cast<long>(XInternAtom(d, "WM_DELETE_WINDOW", False));
    e.xclient.data.l[1] = CurrentTime;
    XSendEvent(d, e.xclient.window, False, NoEventMask, &e);
    XFlush(d);
    XCloseDisplay(d);
  }
  static std::string PanelLines(const std::string& output) {
    std::string lines;
    size_t at = 0;
    while ((at = output.find("[PANELS]", at)) != std::string::npos) {
      size_t end = output.find('\n', at);
      lines += output.substr(at, end - at) + "\n";
      at = end;
    }
    return lines;
  }

  Xvfb xvfb;
  TempDir dir;
  testing_support::TestEngine engine;  // for the textures
};

constexpr engine::Color32 kMainBackground(26, 51, 77, 255);  // the panels' own colours
constexpr engine::Color32 kShopBackground(77, 51, 26, 255);

TEST_F(WindowTest, APersonClicksTypesResizesAndClosesAndTheRecordReplaysHeadless) {
  std::string record = dir / "record.jsonl";
  Background host(X(Host("--window --record-input '" + record + "'")), dir / "window.txt");
  ASSERT_TRUE(host.WaitFor("[PANELS] window Main open")) << host.Output();
  // The window is titled with the package's identifier and version.
  std::string window = Run("xdotool search --sync --name '^com.game417.client 1.0.0$'");
  window = window.substr(0, window.find('\n'));
  ASSERT_FALSE(window.empty());
  EXPECT_NE(Run("xdotool getwindowgeometry " + window).find("Geometry: 1280x720"), std::string::npos);
  ASSERT_TRUE(WaitForColour(window, 20, 20, kMainBackground)) << host.Output();

  // A real click on Shop runs its script handler and the window shows Shop.
  Run("xdotool mousemove --window " + window + " 440 360 click 1");
  ASSERT_TRUE(host.WaitFor("[PANELS] pressed Shop")) << host.Output();
  EXPECT_TRUE(WaitForColour(window, 20, 20, kShopBackground));

  // Typing into the name field: the text shows in it, dark on white.
  Run("xdotool mousemove --window " + window + " 940 210 click 1");
  // Focused once it shows the selected tint; keys sent before would go nowhere.
  ASSERT_TRUE(WaitForColour(window, 1050, 200, engine::Color32(245, 245, 245, 255)));
  Run("xdotool windowfocus --sync " + window + " type --delay 20 'Hi there'");
  bool typed = false;
  for (auto until = Clock::now() + std::chrono::seconds(60); !typed && Clock::now() < until;) {
    auto t = Shot(window, "typed.png");
    for (int x = 825; t && !typed && x < 1055; ++x)
      for (int y = 190; !typed && y < 230; ++y) typed = At(*t, x, y).r < 80;
  }
  EXPECT_TRUE(typed) << engine::fs::ReadFile(record).value_or("");

  // A resize changes the screen the scripts see: the panel fills the new
  // size, and a click lands where the scaled layout put the Back button.
  Run("xdotool windowsize " + window + " 960 540");
  ASSERT_TRUE(WaitForColour(window, 950, 530, kShopBackground, 960));
  Run("xdotool mousemove --window " + window + " " + std::to_string(480 - 400 * 3 / 4) + " " +
      std::to_string(270 - 250 * 3 / 4) + " click 1");
  ASSERT_TRUE(host.WaitFor("[PANELS] pressed Back")) << host.Output();
  EXPECT_TRUE(WaitForColour(window, 20, 20, kMainBackground, 960));

  // Closing the window is a clean quit: the teardown runs, the status is 0.
  Close(window);
  EXPECT_EQ(host.Wait(), 0) << host.Output();
  // (luarun registers no game manager; the music manager goes down with the rest.)
  EXPECT_NE(host.Output().find("~MusicManager was destroy"), std::string::npos) << host.Output();

  // The record holds what the person did; replayed headless (frame-stepped,
  // on a fresh device) it gives the same script output, and the same frame
  // on every replay.
  std::string steps = engine::fs::ReadFile(record).value_or("");
  EXPECT_NE(steps.find("\"type\":\"press\""), std::string::npos) << steps;
  EXPECT_NE(steps.find("\"type\":\"text\",\"text\":\"H\""), std::string::npos) << steps;
  EXPECT_NE(steps.find("\"type\":\"resize\",\"width\":960,\"height\":540"), std::string::npos) << steps;
  int last = std::atoi(steps.c_str() + steps.rfind("{\"frame\":") + 9);
  std::string replays[2];
  for (int i = 0; i < 2; ++i) {
    std::string shot = dir / ("replay" + std::to_string(i) + ".png");
    auto r = testing_support::RunCommand(kRunner + " --device " + (dir / ("replay-device" + std::to_string(i))) +
                                         " --platform ios --package " + (dir / "panels") +
                                         " --fixed-dt 0.0333 --frames " + std::to_string(last + 5) + " --input '" +
                                         record + "' --screenshot '" + shot + "' " + (dir / "scripts") + " 2>&1");
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(PanelLines(r.output), PanelLines(host.Output()));
    replays[i] = engine::Md5Hex(engine::fs::ReadFile(shot).value_or(""));
  }
  EXPECT_EQ(replays[0], replays[1]);
}

TEST_F(WindowTest, InAWindowTheLoadingViewsErrorButtonWaitsForThePerson) {
  std::string apk = dir / "demo.apk";
  ASSERT_EQ(std::system((std::string(TEST_SOURCE_DIR) + "/tools/build-apk.sh " + TEST_SOURCE_DIR + "/demo/package " +
                         apk + " >/dev/null")
                            .c_str()),
            0);
  // No check server: the boot ends at the error button, which headless
  // would end the run with status 3.
  Background host(X(std::string(TEST_BINARY_DIR) + "/apps/client/client --window --package " + apk + " --device " +
                    (dir / "client-device") + " --set CheckHost=127.0.0.1:9"),
                  dir / "client.txt");
  ASSERT_TRUE(host.WaitFor("服务器检查失败:")) << host.Output();
  std::string window = Run("xdotool search --sync --name '^com.game417.client 1.0.0$'");
  window = window.substr(0, window.find('\n'));
  ASSERT_FALSE(window.empty());
  // The error button shows (the scene's blue); headless the quit would have
  // been logged in the frame that first drew it.
  ASSERT_TRUE(WaitForColour(window, 640, 640, engine::Color32(51, 102, 204, 255))) << host.Output();
  EXPECT_EQ(host.Output().find("The boot ended at the error button"), std::string::npos);
  Close(window);
  EXPECT_EQ(host.Wait(), 0) << host.Output();
}

TEST_F(WindowTest, WithoutADisplayTheWindowFailsAtOnceWithStatusTwo) {
  auto r = testing_support::RunCommand("env -u DISPLAY -u WAYLAND_DISPLAY " + Host("--window") + " 2>&1");
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.output, "luarun: --window: no display to open a window on (DISPLAY and WAYLAND_DISPLAY are unset)\n");
  r = testing_support::RunCommand("DISPLAY=:9999 " + Host("--window") + " 2>&1");
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.output.find("luarun: --window: no display to open a window on ("), std::string::npos) << r.output;
}

}  // namespace
