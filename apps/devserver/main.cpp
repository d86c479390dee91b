// devserver: the development servers on 127.0.0.1 in one process.
//
//   devserver [--port N] [--check DIR] [--content DIR] [--fault RULE]...
//             [--game PORT] [--mine PORT] [--access-log FILE] [--help]
//
// --check DIR serves DIR under "/417/" (the check server: /417/check.now);
// --content DIR serves DIR under "/" (the content server: the manifest and
// the versioned files v<version>/<name>@<md5>). Faults (FaultRules.h) make a
// path fail for tests. --game starts the game server (HTTP /login setting the
// "SESSION" cookie, WebSocket "/ws"; GameServer.h) and --mine the mine server
// (framed gzip TCP, echoing; MineServer.h) on their own ports (0: any free
// one). Prints "devserver listening on 127.0.0.1 port N" once ready, after
// "game server listening on 127.0.0.1 port N" and "mine server listening on
// 127.0.0.1 port N" for the servers asked for; SIGINT or SIGTERM stops it
// cleanly (exit 0). Bad usage exits 2.

#include "apps/devserver/FolderEndpoint.h"
#include "apps/devserver/GameServer.h"
#include "apps/devserver/HttpServer.h"
#include "apps/devserver/MineServer.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <set>
#include <string>
#include <thread>

namespace {

devserver::HttpServer* g_server = nullptr;

void OnSignal(int) {
  if (g_server) g_server->Stop();
}

constexpr const char* kUsage =
    "usage: devserver [--port N] [--check DIR] [--content DIR] [--fault RULE]... [--game PORT] [--mine PORT]\n"
    "                 [--access-log FILE]\n";

constexpr const char* kHelp =
    "Serves the client's development servers on 127.0.0.1 until SIGINT or SIGTERM.\n"
    "  --port N           the check and content servers' port (0 or none: a free one)\n"
    "  --check DIR        serve DIR under /417/ (the check server: /417/check.now)\n"
    "  --content DIR      serve DIR under / (the content server: <Platform>_files.txt, v<N>/<name>@<md5>)\n"
    "  --fault RULE       make matching requests fail (repeatable): PATH=status:CODE, PATH=truncate:BYTES,\n"
    "                     PATH=stall:SECONDS, PATH=delay:MS, PATH=drop or PATH=corrupt; a trailing * in PATH matches "
    "a\n"
    "                     prefix, a leading / is optional, and #K after the rule limits it to K requests\n"
    "  --game PORT        also start the game server (HTTP /login, WebSocket /ws; 0: a free port)\n"
    "  --mine PORT        also start the mine server (framed gzip over TCP; 0: a free port)\n"
    "  --access-log FILE  write one line per request (method, target, status, bytes, duration) to FILE\n"
    "                     instead of standard error\n";

int Usage(const std::string& why) {
  std::fprintf(stderr, "devserver: %s\n%s", why.c_str(), kUsage);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  devserver::HttpServer server;
  int port = 0;
  int gamePort = -1, minePort = -1;
  auto portOf = [](const std::string& value, int* out) {
    char* end = nullptr;
    long n = std::strtol(value.c_str(), &end, 10);
    if (value.empty() || *end || n < 0 || n > 65535) return false;
    *out = static_cast<int>(n);
    return true;
  };
  std::FILE* accessLog = stderr;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      std::printf("%s%s", kUsage, kHelp);
      return 0;
    }
    static const std::set<std::string> kOptions = {"--port",    "--game",  "--mine",      "--check",
                                                   "--content", "--fault", "--access-log"};
    if (!kOptions.count(arg)) return Usage("unknown option " + arg);
    if (i + 1 >= argc) return Usage("missing value for " + arg);
    std::string value = argv[++i];
    if (arg == "--port") {
      if (!portOf(value, &port)) return Usage("bad port " + value);
    } else if (arg == "--game") {
      if (!portOf(value, &gamePort)) return Usage("bad port " + value);
    } else if (arg == "--mine") {
      if (!portOf(value, &minePort)) return Usage("bad port " + value);
    } else if (arg == "--check") {
      server.AddEndpoint(std::make_unique<devserver::FolderEndpoint>("/417/", value));
    } else if (arg == "--content") {
      server.AddEndpoint(std::make_unique<devserver::FolderEndpoint>("/", value));
    } else if (arg == "--fault") {
      std::string error;
      if (!server.faults().Add(value, &error)) return Usage(error);
    } else {
      accessLog = std::fopen(value.c_str(), "a");
      if (!accessLog) return Usage("cannot open the access log " + value);
    }
  }
  server.SetAccessLog(accessLog);
  std::string error;
  if (!server.Listen(port, &error)) {
    std::fprintf(stderr, "devserver: %s\n", error.c_str());
    return 1;
  }
  std::unique_ptr<devserver::GameServer> game;
  std::unique_ptr<devserver::MineServer> mine;
  try {
    if (gamePort >= 0) {
      game = std::make_unique<devserver::GameServer>();
      game->Start(gamePort);
      std::printf("game server listening on 127.0.0.1 port %d\n", game->port());
    }
    if (minePort >= 0) {
      mine = std::make_unique<devserver::MineServer>();
      mine->Start(minePort);
      std::printf("mine server listening on 127.0.0.1 port %d\n", mine->port());
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "devserver: %s\n", e.what());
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
  if (game) game->Stop();
  if (mine) mine->Stop();
  std::printf("devserver stopped\n");
  return 0;
}
