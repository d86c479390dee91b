// Network costs, each beside a baseline measured in the same run:
//   - 100-byte WebSocket echo round trips per second through our client (its
//     events delivered by the frame loop, run back to back), one and 100 in
//     flight, against a client written with the npm "ws" package, both against
//     the same echo server (the game test server) with the same deflate
//     settings (window bits 12, level 6, threshold 10); goal: at least its rate;
//   - 1 KB mine frames decoded and queued per second (gzip bodies through the
//     mine connection's framing into the network manager's queue) against zlib
//     inflating the same bodies alone; goal: at least 0.7 of it;
//   - the per-event cost of the queue-to-script dispatch (queue, "DispatchMessage",
//     the socket command, Network.OnSocket) against a bare script call through
//     the C API with the same two strings.

#include "apps/devserver/GameServer.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/net/Gzip.h"
#include "engine/net/MainThreadInbox.h"
#include "engine/net/WebSocket.h"
#include "engine/script/ScriptVM.h"
#include "game/framework/AppFacade.h"
#include "game/framework/ManagerName.h"
#include "game/framework/NotiConst.h"
#include "game/net/NetworkManager.h"
#include "game/net/SocketClient.h"
#include "game/scripting/LuaManager.h"
#include "game/startup/SocketCommand.h"
#include "tests/support/LocalServer.h"
#include "tests/support/net/NodePeer.h"

#include "bench/BenchSupport.h"

#include <benchmark/benchmark.h>
#include <zlib.h>
#include <lua.hpp>

#include <cstdio>
#include <regex>

namespace {

using LuaFramework::NetworkManager;

// ---- WebSocket echo -------------------------------------------------------

constexpr int kRoundTrips = 2000;  // per iteration
const std::string kMessage = "100|" + std::string(96, 'x');

devserver::GameServer& EchoServer() {
  static devserver::GameServer server;
  static bool started = [] {
    server.Start();
    return true;
  }();
  (void)started;
  return server;
}

void BM_OurClientEcho(benchmark::State& state) {
  const int inflight = static_cast<int>(state.range(0));
  engine::Log::ClearSinks();
  bench::TempEngine temp;
  engine::net::WebSocketOptions o;
  o.url = "ws://" + EchoServer().Address() + "/ws";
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
  for (auto _ : state) {
    received = 0;
    int sent = 0;
    for (; sent < inflight; ++sent) ws->Send(kMessage);
    while (received < kRoundTrips) {
      int before = received;
      temp.engine().RunFrame();
      for (int i = before; i < received && sent < kRoundTrips; ++i, ++sent) ws->Send(kMessage);
    }
  }
  state.SetItemsProcessed(state.iterations() * kRoundTrips);
  ws->Close();
}

void BM_NpmWsClientEcho(benchmark::State& state) {
  std::string why;
  if (!testing_support::NodePeer::Ensure(&why)) {
    state.SkipWithError(why.c_str());
    return;
  }
  const std::string url = "ws://" + EchoServer().Address() + "/ws";
  static const std::regex rate("rate ([0-9.]+)");
  for (auto _ : state) {
    testing_support::LocalServer client(testing_support::NodePeer::Command(
        {"client", url, std::to_string(kRoundTrips), std::to_string(state.range(0)), "100"}));
    // The client prints "port" nowhere: LocalServer returns once it has exited.
    double perSecond = 0;
    for (const std::string& line : client.Lines()) {
      std::smatch m;
      if (std::regex_search(line, m, rate)) perSecond = std::stod(m[1].str());
    }
    if (perSecond <= 0) {
      state.SkipWithError("the npm ws client reported no rate");
      return;
    }
    state.SetIterationTime(kRoundTrips / perSecond);
  }
  state.SetItemsProcessed(state.iterations() * kRoundTrips);
}

BENCHMARK(BM_OurClientEcho)->Arg(1)->Arg(100)->UseRealTime();
BENCHMARK(BM_NpmWsClientEcho)->Arg(1)->Arg(100)->UseManualTime()->Iterations(3);

// ---- Mine frames ----------------------------------------------------------

constexpr int kFrames = 100;  // per read

std::string KilobyteText(int i) {
  std::string text = "{\"cells\":[";
  for (; text.size() < 1000; ++i)
    text += "{\"id\":" + std::to_string(i * 7919 % 100000) + ",\"s\":" + std::to_string(i % 5) + "},";
  text.back() = ']';
  return text.substr(0, 1023) + "}";
}

struct MineFrames {
  MineFrames() {
    for (int i = 0; i < kFrames; ++i) {
      std::vector<uint8_t> frame = SocketClient::BuildFrame(3000 + i, KilobyteText(i * 13));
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
  std::string out(4096, '\0');
  for (auto _ : state) {
    for (const auto& body : frames.bodies) {
      z_stream z{};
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

// ---- Dispatch -------------------------------------------------------------

constexpr int kEvents = 100;  // per frame
const std::string kCode = "1001";
const std::string kPayload = R"({"id":7,"name":"mine"})";

struct World {
  World() {
    engine::Log::ClearSinks();
    host = engine::GameObject::Create("GameManager");
    auto& facade = LuaFramework::AppFacade::Instance();
    lua = facade.AddManager<LuaFramework::LuaManager>(LuaFramework::ManagerName::Lua);
    net = facade.AddManager<NetworkManager>(LuaFramework::ManagerName::Network);
    facade.RegisterCommand<LuaFramework::SocketCommand>(LuaFramework::NotiConst::DISPATCH_MESSAGE);
    lua->GetLuaState()->DoString(R"(
      Network = {}
      count = 0
      function Network.OnSocket(code, data) count = count + 1 end)");
    L = lua->GetLuaState()->state();
  }
  ~World() { LuaFramework::AppFacade::Shutdown(); }
  bench::TempEngine temp;
  engine::GameObject* host = nullptr;
  LuaFramework::LuaManager* lua = nullptr;
  NetworkManager* net = nullptr;
  lua_State* L = nullptr;
};

World& TheWorld() {
  static World world;
  return world;
}

void BM_QueueToScriptDispatch(benchmark::State& state) {
  World& w = TheWorld();
  for (auto _ : state) {
    for (int i = 0; i < kEvents; ++i) NetworkManager::AddEvent(kCode, kPayload);
    w.net->Update();
  }
  state.SetItemsProcessed(state.iterations() * kEvents);
}

void BM_BareScriptCall(benchmark::State& state) {
  lua_State* L = TheWorld().L;
  for (auto _ : state) {
    for (int i = 0; i < kEvents; ++i) {
      lua_getglobal(L, "Network");
      lua_getfield(L, -1, "OnSocket");
      lua_pushlstring(L, kCode.data(), kCode.size());
      lua_pushlstring(L, kPayload.data(), kPayload.size());
      if (lua_pcall(L, 2, 0, 0) != 0) lua_pop(L, 1);
      lua_pop(L, 1);
    }
  }
  state.SetItemsProcessed(state.iterations() * kEvents);
}

BENCHMARK(BM_QueueToScriptDispatch);
BENCHMARK(BM_BareScriptCall);

void PrintRatio(const bench::RateReporter& r, const char* what, const std::string& measured,
                const std::string& baseline, const char* goal) {
  double m = r.rate(measured), b = r.rate(baseline);
  if (m > 0 && b > 0) std::printf("%s: %.2f (goal: %s)\n", what, m / b, goal);
}

}  // namespace

int main(int argc, char** argv) {
  return bench::RunAndReport(argc, argv, [](const bench::RateReporter& r) {
    std::printf("\n");
    PrintRatio(r, "WebSocket echo, 1 in flight: our client / npm ws client", "BM_OurClientEcho/1/real_time",
               "BM_NpmWsClientEcho/1/iterations:3/manual_time", ">= 1");
    PrintRatio(r, "WebSocket echo, 100 in flight: our client / npm ws client", "BM_OurClientEcho/100/real_time",
               "BM_NpmWsClientEcho/100/iterations:3/manual_time", ">= 1");
    PrintRatio(r, "1 KB mine frames decoded and queued / zlib inflate alone", "BM_MineFramesDecodedAndQueued",
               "BM_ZlibInflateAlone", ">= 0.7");
    PrintRatio(r, "events dispatched to Network.OnSocket / bare script calls", "BM_QueueToScriptDispatch",
               "BM_BareScriptCall", "cost per event, as a rate");
  });
}
