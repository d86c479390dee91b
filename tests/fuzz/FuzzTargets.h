/*
 * Keeps one table that pairs each named run function with a function making its starting inputs,
 * and callers reach it through Targets, FindTarget and AllSeeds. A run function returns quietly
 * when its parser refuses the bytes in the expected way, while other exceptions pass through to
 * the caller. Targets that need the engine start it through FuzzEngine before touching a loader;
 * since that engine outlives the run, they destroy the objects and unload the bundles they made.
 * Where the interesting parser sits behind a container, the target builds a valid bundle around
 * the input, so that mutations land in the inner format rather than in the wrapper.
 */
#pragma once
// Every parser of outside input as a fuzz target: bytes in, and the parser
// either accepts them or reports its own documented failure. Anything else (a
// crash, another exception, a hang, memory without bound) is a fault. Shared by
// the seeded mutation test (FuzzTargetsTest.cpp, every build) and the libFuzzer
// drivers (LibFuzzerMain.cpp, built with clang when it is installed).

#include "engine/EngineTypes.h"
#include "engine/assets/AssetBundle.h"
#include "engine/assets/AssetBundleManifest.h"
#include "engine/assets/BundleFile.h"
#include "engine/assets/BundleWriter.h"
#include "engine/assets/Hash128.h"
#include "engine/assets/Prefab.h"
#include "engine/assets/ShaderVariantCollection.h"
#include "engine/core/Engine.h"
#include "engine/core/FileUtil.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Preferences.h"
#include "engine/core/SceneLoader.h"
#include "engine/nrbf/Reader.h"
#include "engine/nrbf/ValueTraits.h"
#include "engine/nrbf/Writer.h"
#include "engine/platform/InputScript.h"
#include "engine/render/PngCodec.h"
#include "tests/fuzz/FuzzSupport.h"
#include "tests/fuzz/GameTargets.h"
#include "tests/fuzz/MediaTargets.h"
#include "tests/fuzz/TileMapFuzzTargets.h"
#include "tests/fuzz/UpdateTargets.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace fuzz_targets {

// The name does several jobs: it is the lookup key of FindTarget, the folder under FUZZ_SEED_DIR
// and the test's parameter name, so it must be unique and made of letters, digits and underscores,
// as GoogleTest requires. It is a bare pointer, so it needs storage that lasts, such as a literal.
struct Target {
  const char* name;
  void (*run)(std::string_view input);
  std::vector<std::string> (*seeds)();
};

// ---- MS-NRBF (the data store's files) ----

inline void RunNrbf(std::string_view input) {
  engine::nrbf::Value value;
  try {
    value = engine::nrbf::Reader::Read(input);
  } catch (const engine::nrbf::FormatError&) {
    // Only FormatError counts as a refusal. A std::bad_alloc or std::out_of_range from the reader
    // leaves this function and is reported by the caller.
    return;
  }
  // What was read can be written again (or is refused as unwritable); the
  // writer shares what the tree shares, so this stays linear.
  try {
    // The second pass feeds the reader a stream made by the writer, so trees that no seed contains
    // still exercise the writing code.
    std::string again = engine::nrbf::Writer::Write(value);
    engine::nrbf::Reader::Read(again);
  } catch (const engine::nrbf::FormatError&) {
  }
}

// One dictionary holds a value of each shape the reader must handle: primitives, a string, a
// nested dictionary, an array and an object. The second seed is an empty dictionary, the smallest
// complete stream here.
inline std::vector<std::string> NrbfSeeds() {
  using namespace engine::nrbf;
  auto root = DictionaryValue::Make();
  root->entries.Set(Value("n"), Value(int32_t{5}));
  root->entries.Set(Value("f"), Value(0.5f));
  root->entries.Set(Value("s"), Value("text"));
  root->entries.Set(Value("d"), Value(ToDictionaryValue(std::map<std::string, bool>{{"x", true}, {"y", false}})));
  auto array = std::make_shared<ArrayValue>();
  array->items = {Value(), Value(), Value("z"), Value(int64_t{9})};
  // One dimension of length 4, matching the four items above; keep the two in step when items are
  // added.
  array->lengths = {4};
  root->entries.Set(Value("a"), Value(array));
  auto object = std::make_shared<ObjectValue>();
  object->className = "Game.Save";
  object->library = "Game, Version=1.0.0.0";
  // Each member carries its name, its type information and its value, and the type has to agree
  // with the value: Int32 goes with int32_t{3}, String with "t".
  object->members = {{"level", {BinaryType::Primitive, PrimitiveType::Int32, {}, {}}, Value(int32_t{3})},
                     {"tag", {BinaryType::String, PrimitiveType::None, {}, {}}, Value("t")}};
  root->entries.Set(Value("o"), Value(object));
  return {Writer::Write(Value(root)), Writer::Write(Value(DictionaryValue::Make()))};
}

// ---- preferences ----

inline void RunPreferences(std::string_view input) {
  static const std::string path = ScratchDir() + "/prefs.json";
  // The preferences class takes a path, not bytes, so the input goes through a file. Each run
  // overwrites the same one, which keeps the scratch folder from growing.
  engine::fs::WriteFile(path, input);
  engine::Preferences prefs(path);
  // The key is absent from the seed, but the mutation test's tokens include "a" as a string and as
  // an object key, so a mutated file can come to hold it.
  prefs.GetInt("a");
}

inline std::vector<std::string> PreferencesSeeds() {
  return {R"({"i": {"type": "int", "value": -7}, "f": {"type": "float", "value": 0.5},
              "s": {"type": "string", "value": "text"}})"};
}

// ---- scene and prefab files ----

inline void RunScene(std::string_view input) {
  FuzzEngine();
  std::string error;
  nlohmann::json doc = engine::SceneLoader::Parse(input, &error);
  // A refused parse arrives as a discarded document rather than an exception, and must not go on
  // to Build.
  if (doc.is_discarded()) return;
  std::string warnings;
  // Both forms are taken: an object with "objects" gives that list, anything else is passed on
  // whole. The reference points into doc, so doc has to stay alive until Build returns.
  const nlohmann::json& nodes = doc.is_object() && doc.contains("objects") ? doc["objects"] : doc;
  // The roots belong to the process-wide engine, so leaving them would let objects pile up over
  // thousands of runs and make later runs depend on earlier ones.
  for (engine::GameObject* root : engine::SceneLoader::Build(nodes, nullptr, nullptr, &warnings))
    engine::Object::DestroyImmediate(root);
}

inline std::vector<std::string> SceneSeeds() {
  return {R"({"name": "Boot", "objects": [
      {"name": "Canvas", "tag": "Canvas", "layer": "UI", "active": true,
       "transform": {"type": "RectTransform", "sizeDelta": [100, 50]},
       "components": [{"type": "Canvas", "enabled": true, "sortingOrder": 2}],
       "children": [{"name": "Image", "transform": {"type": "RectTransform"},
                     "components": [{"type": "Image", "color": "#FF000080", "fillAmount": 0.5}]}]},
      {"name": "Other", "active": false, "components": [{"type": "NoSuchThing"}]}]})"};
}

// A prefab as a bundle's entry: parsed, its references resolved, instantiated.
inline void RunPrefab(std::string_view input) {
  FuzzEngine();
  engine::BundleWriter writer("fuzz.assetbundle");
  // The writer produces the bundle's table and checksum around the raw bytes, so damage to the
  // input reaches the prefab parser instead of being refused at the container.
  writer.Add("p", "Prefab", std::string(input));
  // Gives the seed's reference to asset "t" something to resolve to.
  writer.Add("t", "TextAsset", "text");
  engine::AssetBundle* bundle = engine::AssetBundle::LoadFromMemory(writer.Build());
  if (!bundle) return;
  if (auto* prefab = bundle->LoadAsset<engine::Prefab>("p")) {
    // The instance goes before the bundle it was made from is unloaded.
    if (engine::GameObject* go = prefab->Instantiate()) engine::Object::DestroyImmediate(go);
  }
  bundle->Unload(true);
}

inline std::vector<std::string> PrefabSeeds() {
  // The sprite names an asset of kind TextAsset, so the seed starts out with a reference whose
  // kind does not fit the field.
  return {R"({"name": "Panel", "children": [{"name": "Icon", "components": [
      {"type": "Image", "sprite": {"asset": "t", "kind": "TextAsset"}, "raycastTarget": false}]}],
      "components": [{"type": "CanvasGroup", "alpha": 0.5}]})"};
}

// ---- bundle files, manifests and shader variant lists ----

inline void OpenBundleFile(std::string bytes) {
  std::string error;
  auto file = engine::BundleFile::FromBytes(std::move(bytes), &error);
  if (!file) return;
  // A small file may list a great many entries; stopping at 64 bounds the work per input. A
  // payload that cannot be read is an ordinary refusal, so the result is ignored.
  for (size_t i = 0; i < file->entries().size() && i < 64; ++i) file->ReadPayload(i, &error);
}

// The input as it is, then (when its table of contents is in bounds but its
// checksum is not right) with the checksum repaired: a mutation rarely keeps
// the checksum, and without the repair the tables behind it go unfuzzed.
inline void RunBundleFile(std::string_view input) {
  OpenBundleFile(std::string(input));
  constexpr size_t kHeader = 24;
  // Must come before the reads at 12 and 16 and before the subtraction below, which would wrap
  // around for a shorter input.
  if (input.size() < kHeader) return;
  auto u32 = [&](size_t at) {
    uint32_t v = 0;
    // Little-endian, read from the highest byte down: 05 01 00 00 gives 0x0105, or 261. The cast
    // to uint8_t stops bytes of 0x80 and above from being sign-extended into the upper bits.
    for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<uint8_t>(input[at + static_cast<size_t>(i)]);
    return v;
  };
  const uint32_t tableSize = u32(12);
  // Written as a subtraction so that a huge size cannot overflow: a 30-byte input has room for a
  // table of at most 6 bytes.
  if (tableSize > input.size() - kHeader) return;
  const uint32_t crc = engine::Crc32(input.substr(kHeader, tableSize));
  // A right checksum means the first call already went past this check, and a second would repeat
  // it.
  if (crc == u32(16)) return;
  std::string repaired(input);
  for (int i = 0; i < 4; ++i) repaired[16 + static_cast<size_t>(i)] = static_cast<char>(crc >> (8 * i));
  OpenBundleFile(std::move(repaired));
}

inline std::vector<std::string> BundleFileSeeds() {
  engine::BundleWriter writer("seed.assetbundle");
  writer.Add("a", "TextAsset", "hello");
  writer.Add("b", "Prefab", R"({"name": "B"})");
  // Shares the name "a" with the first entry but not its kind, so the table has a duplicate name
  // from the start.
  writer.Add("a", "Texture2D", std::string(40, '\x7f'));
  return {writer.Build(), engine::BundleWriter("empty").Build()};
}

inline void RunManifest(std::string_view input) {
  std::string error;
  if (auto m = engine::AssetBundleManifest::FromJson("Android", input, &error)) {
    for (const auto& name : m->GetAllAssetBundles()) m->GetAllDependencies(name);
    m->ToJson();
  }
}

inline std::vector<std::string> ManifestSeeds() {
  // The crc is above the int32 maximum of 2147483647 yet fits in a uint32, and bundle "b" leaves
  // out both hash and crc, so wide numbers and missing fields are covered unmutated.
  return {R"({"bundles": [{"name": "a", "hash": "ffeeddccbbaa99887766554433221100", "crc": 4000000000,
              "dependencies": ["b"]}, {"name": "b", "dependencies": []}]})"};
}

inline void RunShaderVariants(std::string_view input) {
  std::string error;
  engine::ShaderVariantCollection::FromJson("variants", input, &error);
}

inline std::vector<std::string> ShaderVariantsSeeds() {
  return {R"({"variants": [{"shader": "UI/Default", "keywords": ["A", "B"]}, {"shader": "Gray"}]})"};
}

// The payload of every other asset kind (PNG textures, sprites, materials,
// shaders, WAV clips, text): the first byte picks the kind.
inline const char* const kPayloadKinds[] = {"Texture2D", "Sprite", "Material", "Shader", "AudioClip", "TextAsset"};

inline void RunAssetPayload(std::string_view input) {
  FuzzEngine();
  if (input.empty()) return;
  // The cast keeps the index non-negative and the remainder keeps it in range, so any first byte
  // names a kind: 7 % 6 = 1 picks "Sprite".
  const char* kind = kPayloadKinds[static_cast<uint8_t>(input[0]) % std::size(kPayloadKinds)];
  // Encoded once and reused, as it does not depend on the input. Sprite and material seeds refer
  // to it as "tex".
  static const std::string texture = [] {
    std::vector<uint8_t> png = engine::PngCodec::Encode(2, 2, std::vector<engine::Color32>(4));
    return std::string(png.begin(), png.end());
  }();
  engine::BundleWriter writer("fuzz.assetbundle");
  writer.Add("tex", "Texture2D", texture);
  // An input of one byte gives an empty payload, which is a case worth reaching.
  writer.Add("x", kind, std::string(input.substr(1)));
  engine::AssetBundle* bundle = engine::AssetBundle::LoadFromMemory(writer.Build());
  if (!bundle) return;
  bundle->LoadAsset("x");
  bundle->Unload(true);
}

inline std::vector<std::string> AssetPayloadSeeds() {
  std::vector<uint8_t> png =
      engine::PngCodec::Encode(3, 2, std::vector<engine::Color32>(6, engine::Color32(1, 2, 3, 4)));
  auto put = [](std::string& out, uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>(v >> (8 * i)));
  };
  std::string wav = "RIFF";
  // The RIFF size counts what follows it: 4 for "WAVE", 24 for the fmt chunk with its header, 8
  // for the data header and 8 for the samples, 44 in all.
  put(wav, 4 + 24 + 8 + 8, 4);
  wav += "WAVEfmt ";
  put(wav, 16, 4);
  put(wav, 1, 2);
  put(wav, 1, 2);
  put(wav, 8000, 4);
  // Bytes per second: 8000 samples times 2 bytes, one channel. It must follow the rate, the
  // channel count and the sample width if those change.
  put(wav, 16000, 4);
  put(wav, 2, 2);
  put(wav, 16, 2);
  wav += "data";
  put(wav, 8, 4);
  // The explicit length is needed because the data holds zero bytes, where a plain literal would
  // be cut short.
  wav += std::string("\x01\x00\xff\x7f\x00\x80\x10\x00", 8);
  return {
      std::string(1, '\0') + std::string(png.begin(), png.end()),
      std::string(1, '\1') + R"({"texture": {"asset": "tex"}, "rect": [0, 0, 2, 2], "pivot": [0, 1]})",
      std::string(1, '\2') +
          R"({"shader": "UI/Default", "keywords": ["GRAY"], "floats": {"_Amount": 0.5}, "color": [0.5, 0.5, 0.5, 1],
              "textures": {"_MainTex": {"asset": "tex"}}, "renderQueue": 3000})",
      std::string(1, '\3') + R"({"shader": "Hidden/Stencil"})",
      std::string(1, '\4') + wav,
      std::string(1, '\5') + "text",
  };
}

// Scripted input (--input files): every line is accepted or refused, and an
// accepted step reads back the same from the line it writes.
inline void RunInputScript(std::string_view input) {
  size_t start = 0;
  // The bound is inclusive, so an empty input still tries one empty line, and "a\n" tries "a" and
  // then an empty line.
  while (start <= input.size()) {
    size_t end = input.find('\n', start);
    if (end == std::string_view::npos) end = input.size();
    engine::InputAction a;
    std::string error;
    if (engine::ParseInputLine(std::string(input.substr(start, end - start)), &a, &error)) {
      std::string line = engine::FormatInputLine(a);
      engine::InputAction back;
      // The two texts are compared, not the two actions, so the check is that formatting is stable
      // after one round trip.
      if (!engine::ParseInputLine(line, &back, &error) || engine::FormatInputLine(back) != line) std::abort();
    }
    start = end + 1;
  }
}

inline std::vector<std::string> InputScriptSeeds() {
  // Two lines per seed, so edits also hit the line splitting. The "\n" stands outside the raw
  // strings, where it would be a backslash and an n.
  return {R"({"frame":3,"type":"tap","x":640,"y":360})"
          "\n"
          R"({"frame":4,"type":"text","text":"你好"})",
          R"({"frame":5,"type":"drag","x":1,"y":2,"toX":3,"toY":4,"frames":6})"
          "\n"
          R"({"frame":7,"type":"scroll","x":1,"y":2,"dx":0,"dy":-1})",
          R"({"frame":9,"type":"key","key":"Enter"})"
          "\n"
          R"({"frame":10,"type":"resize","width":960,"height":540})"};
}

inline const std::vector<Target>& Targets() {
  // Adding an entry is enough to enrol a parser in the mutation test, which instantiates itself
  // from this list. Built on first use and never changed, so pointers into it stay valid.
  static const std::vector<Target> targets = {
      {"nrbf", RunNrbf, NrbfSeeds},
      {"preferences", RunPreferences, PreferencesSeeds},
      {"scene", RunScene, SceneSeeds},
      {"prefab", RunPrefab, PrefabSeeds},
      {"bundle_file", RunBundleFile, BundleFileSeeds},
      {"manifest", RunManifest, ManifestSeeds},
      {"shader_variants", RunShaderVariants, ShaderVariantsSeeds},
      {"asset_payload", RunAssetPayload, AssetPayloadSeeds},
      // The tile map (TileMapFuzzTargets.h).
      {"tilemap_xml", tilemap::RunTileMapXml, tilemap::MapSeeds},
      {"tilemap_rle", tilemap::RunTileMapRle, tilemap::RleSeeds},
      {"tileset", tilemap::RunTileset, tilemap::TilesetSeeds},
      {"tilemap_data", tilemap::RunTileMapData, tilemap::MapSeeds},
      {"check_file", RunCheckFile, CheckFileSeeds},
      {"resource_list", RunResourceList, ResourceListSeeds},
      {"config_txt", RunConfigTxt, ConfigTxtSeeds},
      {"scene_list", RunSceneList, SceneListSeeds},
      {"mine_frames", RunMineFrames, MineFramesSeeds},
      {"gzip", RunGzip, GzipSeeds},
      {"websocket_frames", RunWebSocketFrames, WebSocketFramesSeeds},
      {"code_payload", RunCodePayload, CodePayloadSeeds},
      {"skeleton", RunSkeleton, SkeletonSeeds},
      {"audio_clip", RunAudioClip, AudioClipSeeds},
      {"video", RunVideo, VideoSeeds},
      {"mine_statuses", RunMineStatuses, MineStatusesSeeds},
      {"emoji_table", RunEmojiTable, EmojiTableSeeds},
      {"zip_archive", RunZipArchive, ZipArchiveSeeds},
      {"input_script", RunInputScript, InputScriptSeeds},
  };
  return targets;
}

// The target's seeds, then the inputs kept for it in seeds/<name>/ (found
// faults and files too large to write here), in name order.
inline std::vector<std::string> AllSeeds(const Target& target) {
  std::vector<std::string> seeds = target.seeds();
  std::error_code ec;
  std::vector<std::filesystem::path> kept;
  // With the error code given, a target that has no folder yields an empty range instead of an
  // exception.
  for (const auto& entry : std::filesystem::directory_iterator(std::string(FUZZ_SEED_DIR) + "/" + target.name, ec))
    if (entry.is_regular_file()) kept.push_back(entry.path());
  // Directory order is unspecified, and the mutation test picks seeds by index, so without the
  // sort the same random sequence would give different inputs on another machine.
  std::sort(kept.begin(), kept.end());
  for (const auto& path : kept) seeds.push_back(engine::fs::ReadFile(path.string()).value_or(""));
  return seeds;
}

// Returns null for an unknown name; the pointer otherwise leads into the static table and is not
// the caller's to free.
inline const Target* FindTarget(std::string_view name) {
  for (const Target& t : Targets())
    if (name == t.name) return &t;
  return nullptr;
}

}  // namespace fuzz_targets
