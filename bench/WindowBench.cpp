// Frame rate in the desktop window: the demo's scenes (the boot and loading
// view, the panels, the tile map, the hex map) at 1280 x 720 on an Xvfb
// display, each frame painted by the software renderer and shown in the
// window. Frames are stepped (--fixed-dt 1/60) so the host runs them as fast
// as it can; the goal is 60 frames per second. The baseline, measured in the
// same run, is an empty scene in the same window: the fixed cost of a frame.
//   build/bench/WindowBench [FRAMES]   (default 240)

#include "tests/support/Xvfb.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

const std::string kSource = BENCH_SOURCE_DIR;
const std::string kBuild = BENCH_BINARY_DIR;

std::string Output(const std::string& command) {
  std::string out;
  FILE* p = popen(command.c_str(), "r");
  if (!p) return out;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  pclose(p);
  return out;
}

// The frame rate the host reported at the end of its windowed run, or -1.
double FramesPerSecond(const std::string& output) {
  size_t at = output.rfind("[INFO] Window: ");
  if (at == std::string::npos) return -1;
  size_t open = output.find('(', at);
  return open == std::string::npos ? -1 : std::atof(output.c_str() + open + 1);
}

}  // namespace

int main(int argc, char** argv) {
  int frames = argc > 1 ? std::atoi(argv[1]) : 240;
  char tmpl[] = "/tmp/windowbench-XXXXXX";
  if (!mkdtemp(tmpl)) return 1;
  const std::string dir = tmpl;

  // An Xvfb display of our own, on the first free number.
  testing_support::Xvfb xvfb;
  const std::string& display = xvfb.display();
  if (display.empty()) {
    std::fprintf(stderr, "WindowBench: Xvfb did not start\n");
    return 1;
  }

  // The packages, built as their demos build them.
  std::string quiet = " >/dev/null 2>&1";
  std::system((kSource + "/demo/panels/build.sh " + kBuild + " " + dir + "/panels" + quiet).c_str());
  std::system((kSource + "/demo/tilemap/build.sh " + kBuild + " " + dir + "/world" + quiet).c_str());
  std::system((kSource + "/tools/build-apk.sh " + kSource + "/demo/package " + dir + "/demo.apk" + quiet).c_str());
  std::system(("mkdir -p " + dir + "/empty " + dir + "/panel-scripts && echo 'function Main() end' > " + dir +
               "/empty/Main.lua && printf \"PanelDemoAutoplay = false\\ndofile('" + kSource +
               "/demo/panels/scripts/Main.lua')\\n\" > " + dir + "/panel-scripts/Main.lua")
                  .c_str());
  std::system(("cp -R " + kSource + "/demo/mine/scripts " + dir +
               "/mine-scripts && sed -i '1i MineDemoAutoplay = false' " + dir + "/mine-scripts/Main.lua")
                  .c_str());

  struct Scene {
    const char* name;
    std::string command;
  };
  std::string luarun = kBuild + "/apps/luarun/luarun --platform ios";
  std::string common = " --window --fixed-dt 0.016667 --frames " + std::to_string(frames);
  std::vector<Scene> scenes = {
      {"empty frame (baseline)", luarun + " --device " + dir + "/d0" + common + " " + dir + "/empty"},
      {"boot and loading view", kBuild + "/apps/client/client --package " + dir + "/demo.apk --device " + dir +
                                    "/d1 --set CheckHost=127.0.0.1:9" + common},
      {"panels (Main window)",
       luarun + " --device " + dir + "/d2 --package " + dir + "/panels" + common + " " + dir + "/panel-scripts"},
      {"tile map (world)", luarun + " --device " + dir + "/d3 --package " + dir + "/world" + common + " " + kSource +
                               "/demo/tilemap/scripts"},
      {"hex map (mine)", luarun + " --device " + dir + "/d4 --package " + kSource + "/demo/mine/package" + common +
                             " " + dir + "/mine-scripts"},
  };
  std::printf("Window frame rate at 1280x720 on Xvfb, %d stepped frames per scene (goal: 60 fps)\n", frames);
  double baseline = -1;
  int status = 0;
  for (const Scene& scene : scenes) {
    double fps = FramesPerSecond(Output("DISPLAY=" + display + " " + scene.command + " 2>&1"));
    if (baseline < 0) baseline = fps;
    if (fps < 0) {
      std::printf("  %-24s  no frame rate reported\n", scene.name);
      status = 1;
      continue;
    }
    std::printf("  %-24s %7.1f fps  %5.1f ms/frame  %s  ratio to baseline %.2f\n", scene.name, fps, 1000.0 / fps,
                fps >= 60 ? "meets 60" : "below 60", baseline > 0 ? fps / baseline : 0.0);
  }
  std::system(("rm -rf " + dir).c_str());
  return status;
}
