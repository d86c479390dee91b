// devserver: the development servers on 127.0.0.1 in one process.
//
//   devserver [--port N] [--check DIR] [--content DIR] [--fault RULE]...
//
// --check DIR serves DIR under "/417/" (the check server: /417/check.now);
// --content DIR serves DIR under "/" (the content server: the manifest and
// the versioned files v<version>/<name>@<md5>). Faults (FaultRules.h) make a
// path fail for tests. Prints "devserver listening on 127.0.0.1 port N" once
// ready; SIGINT or SIGTERM stops it cleanly (exit 0). Bad usage exits 2.

#include "apps/devserver/FolderEndpoint.h"
#include "apps/devserver/HttpServer.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

namespace {

devserver::HttpServer* g_server = nullptr;

void OnSignal(int) {
  if (g_server) g_server->Stop();
}

int Usage(const std::string& why) {
  std::fprintf(stderr, "devserver: %s\nusage: devserver [--port N] [--check DIR] [--content DIR] [--fault RULE]...\n",
               why.c_str());
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  devserver::HttpServer server;
  int port = 0;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (i + 1 >= argc) return Usage("missing value for " + arg);
    std::string value = argv[++i];
    if (arg == "--port") {
      port = std::atoi(value.c_str());
      if (port < 0 || port > 65535) return Usage("bad port " + value);
    } else if (arg == "--check") {
      server.AddEndpoint(std::make_unique<devserver::FolderEndpoint>("/417/", value));
    } else if (arg == "--content") {
      server.AddEndpoint(std::make_unique<devserver::FolderEndpoint>("/", value));
    } else if (arg == "--fault") {
      std::string error;
      if (!server.faults().Add(value, &error)) return Usage(error);
    } else {
      return Usage("unknown option " + arg);
    }
  }
  std::string error;
  if (!server.Listen(port, &error)) {
    std::fprintf(stderr, "devserver: %s\n", error.c_str());
    return 1;
  }
  g_server = &server;
  struct sigaction action {};
  action.sa_handler = OnSignal;
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
  std::printf("devserver listening on 127.0.0.1 port %d\n", server.port());
  std::fflush(stdout);
  server.Run();
  g_server = nullptr;
  std::printf("devserver stopped\n");
  return 0;
}
