// The application host: boots the first scene of a package on an emulated
// device and runs frames.

#include "apps/client/ConsoleProgress.h"
#include "apps/common/Host.h"
#include "apps/common/HostOptions.h"

#include <cstdio>

#include <unistd.h>

int main(int argc, char** argv) {
  std::string error;
  auto options = apphost::ParseHostOptions(argc, argv, true, &error);
  if (options && options->help) {
    std::printf("%s\n", apphost::HostUsage("client", "", true).c_str());
    return 0;
  }
  if (!options || !options->positional.empty()) {
    if (options) error = "unexpected argument " + options->positional.front();
    std::fprintf(stderr, "client: %s\n%s\n", error.c_str(), apphost::HostUsage("client", "", true).c_str());
    return 2;
  }
  // The loading view's status lines, and on a terminal its live bar.
  ConsoleProgress progress(stdout, isatty(STDOUT_FILENO) != 0);
  auto boot = [&](engine::Engine& engine, std::string* bootError) {
    progress.Attach(engine);
    return apphost::BootFirstScene(engine, bootError);
  };
  return apphost::RunHost(*options, boot, "client");
}
