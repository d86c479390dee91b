// Network costs, each beside a baseline measured in the same run:
//   - 100-byte WebSocket echo round trips per second through our client (its
//     events delivered by the frame loop, run back to back), one and 100 in
//     flight, against a client written with the npm "ws" package (one warm
//     node process), each against the same echo server: the project's game
//     test server and an npm "ws" server, with the same deflate settings
//     (window bits 12, level 6, threshold 10); each client's CPU time per
//     message beside the rate; goal against the npm server: 1.5 times its rate;
//   - 1 KB mine frames decoded and queued per second (gzip bodies through the
//     mine connection's framing into the network manager's queue) against zlib
//     inflating the same bodies alone; goal: at least 0.7 of it.
// The dispatch of queued events to the scripts is measured by LuaCallBench.

#include "apps/devserver/GameServer.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/net/Gzip.h"
#include "engine/net/MainThreadInbox.h"
#include "engine/net/WebSocket.h"
#include "game/net/NetworkManager.h"
#include "game/net/SocketClient.h"
#include "tests/support/LocalServer.h"
#include "tests/support/net/NodePeer.h"

#include "bench/BenchSupport.h"

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <regex>

namespace {

using LuaFramework::NetworkManager;

// ---- WebSocket echo -------------------------------------------------------

constexpr int kWarmup = 2000;  // round trips before the timed ones, on every client
// Timed round trips per run; NETBENCH_MESSAGES sets another count (200000 for
// the full size).
int Messages() {
  static const int n = [] {
    const char* v = std::getenv("NETBENCH_MESSAGES");
    int given = v ? std::atoi(v) : 0;
    return given > 0 ? given : 20000;
  }();
  return n;
}
const std::string kMessage = "100|" + std::string(96, 'x');

devserver::GameServer& ProjectServer() {
  static devserver::GameServer server;
  static bool started = [] {
    server.Start();
    return true;
  }();
  (void)started;
  return server;
}

// The npm "ws" echo server, in its own node process; null when node cannot run it.
testing_support::LocalServer* NpmServer() {
  static std::unique_ptr<testing_support::LocalServer> server = []() -> std::unique_ptr<testing_support::LocalServer> {
    std::string why;
    if (!testing_support::NodePeer::Ensure(&why)) return nullptr;
    auto s = std::make_unique<testing_support::LocalServer>(
        testing_support::NodePeer::Command({"server", "--quiet", "--bits", "12"}));
    return s->ok() ? std::move(s) : nullptr;
  }();
  return server.get();
}

enum Server { kProject, kNpm };
const char* const kServerNames[] = {"project server", "npm ws server"};

// The echo address of a server, empty when it is not available.
std::string EchoUrl(Server server) {
  if (server == kProject) return "ws://" + ProjectServer().Address() + "/ws";
  testing_support::LocalServer* npm = NpmServer();
  return npm ? "ws://127.0.0.1:" + std::to_string(npm->port()) + "/ws" : std::string();
}

double ProcessCpuSeconds() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
         static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

std::string EchoName(const char* client, Server server, int inflight) {
  return std::string(client) + "/" + (server == kProject ? "project" : "npm") + "/" + std::to_string(inflight);
}
// Microseconds of CPU per timed message, by EchoName.
std::map<std::string, double> g_cpuPerMessage;

// Our client, its events delivered by the frame loop run back to back.
void OurClientEcho(benchmark::State& state, Server server, int inflight) {
  engine::Log::ClearSinks();
  bench::TempEngine temp;
  engine::net::WebSocketOptions o;
  o.url = EchoUrl(server);
  if (o.url.empty()) {
    state.SkipWithError("node cannot run the npm ws server");
    return;
  }
  o.deflate.enabled = true;
  o.deflate.clientMaxWindowBits = 12;
  o.deflate.serverMaxWindowBits = 12;
  o.deflate.threshold = 10;
  o.cookies.emplace_back("SESSION", "bench");
  auto ws = engine::net::WebSocket::Create(o);
  int received = 0;
  ws->onMessage = [&](const std::string&) { ++received; };
  ws->Connect();
  while (!ws->isOpen() && ws->state() != engine::net::WebSocketState::Closed) temp.engine().RunFrame();
  if (!ws->isOpen()) {
    state.SkipWithError("cannot connect to the echo server");
    return;
  }
  // Round trips until `total` have come back, at most `inflight` outstanding.
  auto run = [&](int total) {
    received = 0;
    int sent = 0;
    for (; sent < inflight && sent < total; ++sent) ws->Send(kMessage);
    while (received < total) {
      int before = received;
      temp.engine().RunFrame();
      for (int i = before; i < received && sent < total; ++i, ++sent) ws->Send(kMessage);
    }
  };
  for (auto _ : state) {
    run(kWarmup);
    double cpu = ProcessCpuSeconds();
    auto start = std::chrono::steady_clock::now();
    run(Messages());
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    g_cpuPerMessage[EchoName("OurClientEcho", server, inflight)] = (ProcessCpuSeconds() - cpu) * 1e6 / Messages();
  }
  state.SetItemsProcessed(state.iterations() * Messages());
  ws->Close();
}

// The npm "ws" client: one node process, warmed up, then timed.
void NpmClientEcho(benchmark::State& state, Server server, int inflight) {
  std::string why;
  const std::string url = testing_support::NodePeer::Ensure(&why) ? EchoUrl(server) : std::string();
  if (url.empty()) {
    state.SkipWithError(why.empty() ? "node cannot run the npm ws server" : why.c_str());
    return;
  }
  static const std::regex rate("rate ([0-9.]+) cpu ([0-9.]+)");
  for (auto _ : state) {
    testing_support::LocalServer client(testing_support::NodePeer::Command(
        {"client", url, std::to_string(Messages()), std::to_string(inflight), "100", std::to_string(kWarmup)}));
    // The client prints "port" nowhere: LocalServer returns once it has exited.
    double perSecond = 0, cpu = 0;
    for (const std::string& line : client.Lines()) {
      std::smatch m;
      if (std::regex_search(line, m, rate)) {
        perSecond = std::stod(m[1].str());
        cpu = std::stod(m[2].str());
      }
    }
    if (perSecond <= 0) {
      state.SkipWithError("the npm ws client reported no rate");
      return;
    }
    state.SetIterationTime(Messages() / perSecond);
    g_cpuPerMessage[EchoName("NpmClientEcho", server, inflight)] = cpu * 1e6 / Messages();
  }
  state.SetItemsProcessed(state.iterations() * Messages());
}

// As the reporter names the run.
std::string RunName(const char* client, Server server, int inflight) {
  return EchoName(client, server, inflight) + "/iterations:1/manual_time";
}

const bool kEchoRegistered = [] {
  for (Server server : {kProject, kNpm})
    for (int inflight : {1, 100}) {
      benchmark::RegisterBenchmark(EchoName("OurClientEcho", server, inflight).c_str(), OurClientEcho, server, inflight)
          ->UseManualTime()
          ->Iterations(1);
      benchmark::RegisterBenchmark(EchoName("NpmClientEcho", server, inflight).c_str(), NpmClientEcho, server, inflight)
          ->UseManualTime()
          ->Iterations(1);
    }
  return true;
}();

void PrintEcho(const bench::RateReporter& r) {
  std::printf("WebSocket echo of 100-byte messages, %d timed after %d of warm-up (NETBENCH_MESSAGES sets the count):\n",
              Messages(), kWarmup);
  for (Server server : {kProject, kNpm})
    for (int inflight : {1, 100}) {
      std::string ours = RunName("OurClientEcho", server, inflight), npm = RunName("NpmClientEcho", server, inflight);
      double m = r.rate(ours), b = r.rate(npm);
      if (m <= 0 || b <= 0) continue;
      std::printf("WebSocket echo, %d in flight, %s: our client / npm ws client: ratio %.2f (goal >= %s)\n", inflight,
                  kServerNames[server], m / b, server == kNpm ? "1.5" : "1");
      std::printf("  CPU per message: our client %.1f us%s, npm ws client %.1f us\n",
                  g_cpuPerMessage[EchoName("OurClientEcho", server, inflight)],
                  server == kProject ? " (the process, with the project server in it)" : "",
                  g_cpuPerMessage[EchoName("NpmClientEcho", server, inflight)]);
    }
}

// ---- Mine frames ----------------------------------------------------------

constexpr int kFrames = 100;  // per read

// Adds entries of at most 19 characters until the text reaches 1,000, so the result is valid JSON
// of 1,001 to 1,019 bytes and the cut at 1,023 never bites.
std::string KilobyteText(int i) {
  std::string text = "{\"cells\":[";
  for (; text.size() < 1000; ++i)
    text += "{\"id\":" + std::to_string(i * 7919 % 100000) + ",\"s\":" + std::to_string(i % 5) + "},";
  // The comma after the last entry becomes the closing bracket of the array.
  text.back() = ']';
  return text.substr(0, 1023) + "}";
}

struct MineFrames {
  MineFrames() {
    for (int i = 0; i < kFrames; ++i) {
      std::vector<uint8_t> frame = SocketClient::BuildFrame(3000 + i, KilobyteText(i * 13));
      // The gzip body starts after the first 8 bytes of a frame. Keeping the bodies apart lets the
      // zlib baseline inflate exactly the bytes that the stream carries.
      bodies.emplace_back(frame.begin() + 8, frame.end());
      stream.insert(stream.end(), frame.begin(), frame.end());
    }
  }
  std::vector<std::vector<uint8_t>> bodies;
  std::vector<uint8_t> stream;  // every frame, as one read
};

const MineFrames& Frames() {
  static MineFrames frames;
  return frames;
}

void BM_MineFramesDecodedAndQueued(benchmark::State& state) {
  const MineFrames& frames = Frames();
  auto client = std::make_shared<SocketClient>();
  client->OnRegister(1);
  std::vector<uint8_t> read(frames.stream.size());
  for (auto _ : state) {
    std::copy(frames.stream.begin(), frames.stream.end(), read.begin());  // the read buffer
    client->OnReceive(read.data(), read.size());
    engine::net::MainThreadInbox::Get()->Drain();  // the events pass the inbox, as in a frame
    while (auto event = NetworkManager::TakeEvent()) benchmark::DoNotOptimize(event);
  }
  state.SetItemsProcessed(state.iterations() * kFrames);
}

void BM_ZlibInflateAlone(benchmark::State& state) {
  const MineFrames& frames = Frames();
  // Larger than any of the texts, so a single inflate call with Z_FINISH can complete each body.
  std::string out(4096, '\0');
  for (auto _ : state) {
    for (const auto& body : frames.bodies) {
      z_stream z{};
      // 15 is the largest window, and adding 16 makes zlib expect a gzip header and trailer.
      // Setting up and ending the stream for every body is part of the baseline's cost.
      inflateInit2(&z, 15 + 16);
      z.next_in = const_cast<Bytef*>(body.data());
      z.avail_in = static_cast<uInt>(body.size());
      z.next_out = reinterpret_cast<Bytef*>(out.data());
      z.avail_out = static_cast<uInt>(out.size());
      benchmark::DoNotOptimize(inflate(&z, Z_FINISH));
      inflateEnd(&z);
      benchmark::DoNotOptimize(out.data());
    }
  }
  state.SetItemsProcessed(state.iterations() * kFrames);
}

BENCHMARK(BM_MineFramesDecodedAndQueued);
BENCHMARK(BM_ZlibInflateAlone);

void PrintRatio(const bench::RateReporter& r, const char* what, const std::string& measured,
                const std::string& baseline, const char* goal) {
  // Divides rates, not times, so above 1 means faster than the baseline. The line is left out
  // unless both rates are positive.
  double m = r.rate(measured), b = r.rate(baseline);
  if (m > 0 && b > 0) std::printf("%s: %.2f (goal: %s)\n", what, m / b, goal);
}

}  // namespace

int main(int argc, char** argv) {
  return bench::RunAndReport(argc, argv, [](const bench::RateReporter& r) {
    std::printf("\n");
    PrintEcho(r);
    PrintRatio(r, "1 KB mine frames decoded and queued / zlib inflate alone", "BM_MineFramesDecodedAndQueued",
               "BM_ZlibInflateAlone", ">= 0.7");
  });
}
