/*
 * Pushes arbitrary bytes through the scene list, connection, map status and emoji code and checks
 * what comes out. A Run function takes one input and lets a malformed one be refused; some also
 * call Violated when an accepted result breaks a rule. The matching Seeds function returns inputs
 * to start from. Devices, maps and the WebSocket peer are function statics built on first use, so
 * files, queued events and loaded data outlive an input and have to be overwritten, drained or
 * reset by the next run. The connection targets read their results from one shared event queue
 * through TakeEvents.
 */
#pragma once
// Fuzz targets of the system's other outside inputs: the scene list, frames of
// the mine and game connections, the mine map's saved statuses and the emoji
// table. Included by FuzzTargets.h.

#include "engine/core/Device.h"
#include "engine/core/Engine.h"
#include "engine/core/FileUtil.h"
#include "engine/core/GameObject.h"
#include "engine/core/SceneManager.h"
#include "engine/net/Gzip.h"
#include "engine/render/PngCodec.h"
#include "game/data/AppDataUtil.h"
#include "game/framework/Protocol.h"
#include "game/mine/HexMap.h"
#include "game/mine/MapData.h"
#include "game/net/NetworkManager.h"
#include "game/net/SocketClient.h"
#include "game/net/WebSockClient.h"
#include "game/ui/widgets/EmojiData.h"
#include "tests/fuzz/FuzzSupport.h"
#include "tests/fuzz/WebSocketPeer.h"

#include <charconv>
#include <string>
#include <string_view>
#include <vector>

namespace fuzz_targets {

// ---- the package's scene list ("bin/scenes.json") ----

inline void RunSceneList(std::string_view input) {
  FuzzEngine();
  // Built once per process. Boot is the one scene given a file here, so a list that names "Battle"
  // refers to a scene without one.
  static const engine::Device device = [] {
    engine::DeviceSettings settings;
    settings.platform = engine::RuntimePlatform::Ios;
    settings.root = ScratchDir() + "/scene-list-device";
    settings.package = ScratchDir() + "/scene-list-package";
    engine::fs::CreateDirectories(settings.package + "/bin/scenes");
    engine::fs::WriteFile(settings.package + "/bin/scenes/Boot.json", R"({"objects": []})");
    return engine::Device(settings);
  }();
  // The device outlives the input, so its list file is overwritten on each run before the scene
  // manager reads it.
  engine::fs::WriteFile(device.dataPath() + "/bin/scenes.json", input);
  engine::SceneManager& scenes = FuzzEngine().scenes();
  std::string error;
  if (!scenes.UseScenesOfPackage(device, &error)) return;
  if (scenes.sceneCountInBuildSettings() <= 0) Violated("an accepted scene list without scenes");
}

inline std::vector<std::string> SceneListSeeds() {
  // A plain list, a repeated name next to one without a file, no scenes, a number as a name, and
  // an array where the object should be.
  return {R"({"scenes": ["Boot"]})", R"({"scenes": ["Boot", "Battle", "Boot"]})", R"({"scenes": []})",
          R"({"scenes": [1]})", R"(["Boot"])"};
}

// Takes every queued network event.
inline std::vector<LuaFramework::SocketEvent> TakeEvents() {
  std::vector<LuaFramework::SocketEvent> events;
  while (auto e = LuaFramework::NetworkManager::TakeEvent()) events.push_back(std::move(*e));
  return events;
}

// ---- mine frames: code, length, gzip body, optionally ciphered ----

inline void RunMineFrames(std::string_view input) {
  if (input.empty()) return;
  // The first byte: where the bytes are cut in two reads, and the cipher.
  const uint8_t control = static_cast<uint8_t>(input[0]);
  std::string bytes(input.substr(1));
  SocketClient client;
  // The top bit turns the cipher on; the low seven bits are left for the cut.
  if (control & 0x80) {
    const std::vector<uint8_t> key = {4, 1, 7};
    client.SetSecurity(false, &key);
  }
  // The modulus is size + 1, so the cut may fall anywhere from 0 to the full size and either read
  // may be empty. A control of 5 cuts 24 bytes at 5, but 3 bytes at 5 % 4 = 1.
  const size_t cut = bytes.empty() ? 0 : (control & 0x7F) % (bytes.size() + 1);
  auto* data = reinterpret_cast<uint8_t*>(bytes.data());
  try {
    client.OnReceive(data, cut);
    client.OnReceive(data + cut, bytes.size() - cut);
  } catch (const std::runtime_error&) {
    // A protocol or decoding fault: the connection reports it as a loss.
  }
  // Runs after a fault as well: frames completed before the throw are still checked, and the queue
  // is left empty for the next input.
  for (const auto& [code, payload] : TakeEvents()) {
    int32_t value = 0;
    auto [end, ec] = std::from_chars(code.data(), code.data() + code.size(), value);
    // The number has to span the whole text: "-3" passes, while "12x" stops early and an empty or
    // out-of-range code sets ec.
    if (ec != std::errc() || end != code.data() + code.size()) Violated("a mine event code that is not a number");
    if (payload && payload->size() > static_cast<size_t>(SocketClient::kMaxFrameBody))
      Violated("a mine frame inflated past its bound");
  }
}

inline std::vector<std::string> MineFramesSeeds() {
  auto frames = [](std::initializer_list<std::pair<int32_t, std::string>> list) {
    // Control byte 5: no cipher, and a first read that ends after five bytes, inside the first
    // frame.
    std::string out(1, '\x05');
    for (const auto& [code, text] : list) {
      std::vector<uint8_t> f = SocketClient::BuildFrame(code, text);
      out.append(f.begin(), f.end());
    }
    return out;
  };
  // Control byte 0 makes the first read empty. The eight bytes after it are a header whose length
  // is zero, so no body follows. The explicit sizes keep the zero bytes, at which a plain literal
  // would end.
  std::string empty(1, '\x00');
  empty += std::string("\x10\x00\x00\x00\x00\x00\x00\x00", 8);
  // The last seed cuts after three bytes, inside the code, and announces a length of 0x7fffffff
  // with no body behind it.
  return {frames({{1001, "{\"a\": 1}"}}), frames({{7, "one"}, {-3, std::string(3000, 'z')}, {0, ""}}), empty,
          std::string("\x03", 1) + std::string("\x01\x00\x00\x00\xff\xff\xff\x7f", 8)};
}

// ---- the game connection: frames from a server, "code|payload" texts ----

// Connects the game connection to a peer that plays back bytes, steps until
// the connection is lost, and returns the events it queued.
inline std::vector<LuaFramework::SocketEvent> PlayToGameConnection(std::string bytes, bool deflate) {
  FuzzEngine();
  static WebSocketPeer peer;
  // Drops what an earlier connection left queued, such as events that came after its loss, so the
  // returned list belongs to this connection alone.
  TakeEvents();
  peer.Serve(std::move(bytes), deflate);
  std::vector<LuaFramework::SocketEvent> events;
  {
    // The client lives in its own block, so it is deregistered and destroyed before the peer is
    // told to finish.
    WebSockClient client;
    client.OnRegister();
    if (client.ConnectServer(peer.url(), "fuzz-session") != 0) Violated("the game connection did not start");
    // Each call moves the queued events into the result and then looks at the last one, so the
    // condition both collects and decides. It stays false while no event has come.
    auto lost = [&] {
      for (auto& e : TakeEvents()) events.push_back(std::move(e));
      return !events.empty() && (events.back().first == LuaFramework::Protocol::Disconnect ||
                                 events.back().first == LuaFramework::Protocol::Exception);
    };
    StepUntil(lost);
    client.OnDeregister();
  }
  peer.Finish();
  return events;
}

inline void RunWebSocketFrames(std::string_view input) {
  if (input.empty()) return;
  // The low bit of the first byte selects deflate and the rest is played to the client unchanged,
  // broken framing included. The returned events are not examined, because arbitrary frames give
  // no expected list.
  PlayToGameConnection(std::string(input.substr(1)), input[0] & 1);
}

inline std::vector<std::string> WebSocketFramesSeeds() {
  std::string text = std::string(1, '\0') + WebSocketPeer::Frame(1, "1001|hello") + WebSocketPeer::Frame(9, "ping");
  // The bytes 01 05 are a text frame of five bytes without the FIN bit, so "2001|" waits for the
  // continuation frame (opcode 0) that carries "tail".
  std::string split = std::string(1, '\0') + std::string("\x01\x05", 2) + "2001|" + WebSocketPeer::Frame(0, "tail");
  // A close frame starts with a big-endian status code: 03 e8 is 1000, a normal closure.
  std::string closing = std::string(1, '\0') + WebSocketPeer::Frame(8, std::string("\x03\xe8", 2) + "bye");
  std::string binary = std::string(1, '\0') + WebSocketPeer::Frame(2, "\x01\x02");
  // A deflated message (RSV1) "3001|zzz...": deflate without the final 4 bytes.
  std::vector<uint8_t> gz = engine::net::Gzip::Compress("3001|" + std::string(100, 'z'));
  // Cuts the 10-byte gzip header and the 8-byte trailer (checksum and length) to leave the bare
  // deflate data. In the frame below, c1 is FIN, RSV1 and the text opcode, and the size fits its
  // single length byte because a hundred equal letters pack far below 126 bytes.
  std::string raw(gz.begin() + 10, gz.end() - 8);
  std::string deflated =
      std::string(1, '\1') + std::string(1, '\xc1') + std::string(1, static_cast<char>(raw.size())) + raw;
  return {text, split, closing, binary, deflated};
}

// The input is texts separated by "\n", each sent as one text frame.
inline void RunCodePayload(std::string_view input) {
  std::vector<std::string_view> texts;
  std::string frames;
  // The bound includes input.size(), so an empty input gives one empty text and "a\n" gives "a"
  // and "". The views in texts point into input, which stays alive for the comparison below.
  for (size_t start = 0; start <= input.size();) {
    size_t end = std::min(input.find('\n', start), input.size());
    texts.push_back(input.substr(start, end - start));
    frames += WebSocketPeer::Frame(1, texts.back());
    start = end + 1;
  }
  std::vector<LuaFramework::SocketEvent> events = PlayToGameConnection(frames, false);
  // Connected, then one event per text with a "|" (until a text that is not
  // UTF-8 ends the connection), then the loss.
  if (events.size() < 2 || events.front().first != LuaFramework::Protocol::Connect)
    Violated("the game connection did not report its start");
  // Walks events and texts side by side, leaving out the first event (the start) and the last (the
  // loss). Texts without a bar are skipped, as they produce no event. Fewer events than texts are
  // accepted, since the connection may end early; an event beyond the last text with a bar is not.
  size_t next = 0;
  for (size_t i = 1; i + 1 < events.size(); ++i) {
    while (next < texts.size() && texts[next].find('|') == std::string_view::npos) ++next;
    if (next == texts.size()) Violated("an event for no text");
    std::string_view text = texts[next++];
    const size_t bar = text.find('|');
    // For "1|a|b|c" the code has to be "1" and the payload "a|b|c"; for "2|" the payload is empty.
    if (events[i].first != text.substr(0, bar) || events[i].second != text.substr(bar + 1))
      Violated("a text split elsewhere than at its first \"|\"");
  }
}

inline std::vector<std::string> CodePayloadSeeds() {
  // Further bars, texts without a bar, an empty code, empty lines, multi-byte UTF-8, and a byte
  // ff, which is never valid UTF-8, ahead of one more text.
  return {"1001|hello", "1|a|b|c\nno bar\n|empty code\n2|", "\n\n3|\xe4\xb8\xad\xe6\x96\x87",
          std::string("4|bad \xff utf8\n5|after")};
}

// ---- the mine map's saved statuses ----

inline void RunMineStatuses(std::string_view input) {
  FuzzEngine();
  static const std::string file = "fuzz/minestatus";
  static Mine::HexMap* map = engine::GameObject::Create("fuzz-mine")->AddComponent<Mine::HexMap>();
  static Mine::MapData data = Mine::MapData::Build(file, *map);
  AppDataUtil::SetString(file, "data", std::string(input));
  // The data object is static, so its file data is cleared before both fills; neither may start
  // from what an earlier fill or input left there.
  data.fileData = nullptr;
  data.FillNodesStatus(*map, 3);
  // Saving and filling again sends the statuses through the writer and back through the reader, so
  // a stored form that the reader cannot take shows up in the same run.
  data.SaveNodesStatus(*map);
  data.fileData = nullptr;
  data.FillNodesStatus(*map, 3);
}

inline std::vector<std::string> MineStatusesSeeds() {
  // Besides plain objects: an empty text, an array, a string and a fraction as values, a negative
  // key, and a key too large for 32 bits.
  return {R"({"-1":3,"0":1,"1":1,"240":1})",   R"({"-1":2,"5":1})", R"({"7":1})", "", "[1]", R"({"-1":"x","9":2.5})",
          R"({"-1":3,"99999999999":1,"-5":1})"};
}

// ---- the emoji table ----

inline void RunEmojiTable(std::string_view input) {
  FuzzEngine();
  // The atlas is written once, on the first run. Its 64 x 32 pixels hold exactly the two 32 x 32
  // rectangles of the first seed entries side by side.
  static const bool texture = [] {
    std::vector<uint8_t> png = engine::PngCodec::Encode(64, 32, std::vector<engine::Color32>(64 * 32));
    return engine::fs::WriteFile(engine::Engine::Current().device().dataPath() + "/bin/resources/EmojiData/emoji.png",
                                 std::string(png.begin(), png.end()));
  }();
  (void)texture;
  std::unique_ptr<EmojiData> table = EmojiData::Parse(std::string(input));
  if (!table) return;
  // Sprites are destroyed at once so that they do not pile up over many inputs; an entry may have
  // none.
  for (EmojiSprites& entry : table->datas)
    if (entry.sprite) engine::Object::DestroyImmediate(entry.sprite.get());
}

inline std::vector<std::string> EmojiTableSeeds() {
  // After two good entries come a texture that is not written here, a rectangle with a negative
  // origin and height and a huge width, a key that is a number, and an entry that is not an
  // object.
  return {R"({"datas": [
      {"key": "[/01", "sprite": {"texture": "EmojiData/emoji", "rect": [0, 0, 32, 32]}},
      {"key": "[/02", "sprite": {"texture": "EmojiData/emoji", "rect": [32, 0, 32, 32]}},
      {"key": "[/03", "sprite": {"texture": "EmojiData/none", "rect": [0, 0, 1, 1]}},
      {"key": "[/04", "sprite": {"texture": "EmojiData/emoji", "rect": [-10, 40, 1e30, -5]}},
      {"key": 5}, "x"]})"};
}

}  // namespace fuzz_targets
