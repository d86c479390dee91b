#pragma once
// The tile map's parsers of outside input as fuzz targets (see FuzzTargets.h):
// the record's XML form, its run-length layer lists, tilesets, and map data
// decoded into a live map. Their seeds include the hostile payloads that once
// asked for gigabytes: a map 2147483647 cells wide and 0 high, twelve layers
// of 4096 x 4096 cells, and a tileset of 1-pixel tiles.

#include "engine/assets/AssetBundle.h"
#include "engine/assets/BundleWriter.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/render/PngCodec.h"
#include "engine/render/Texture2D.h"
#include "game/tilemap/TileMap.h"
#include "game/tilemap/TileMapData.h"
#include "game/tilemap/TileMapSerializeData.h"
#include "game/tilemap/TileMapTypes.h"
#include "game/tilemap/Tileset.h"

#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace fuzz_targets {

inline engine::Engine& FuzzEngine();  // FuzzTargets.h

namespace tilemap {

using TileWorld::TileMapSerializeData;

// ASCII text as a file holds it after SaveToFile: UTF-16 LE with a mark.
inline std::string Utf16(std::string_view ascii) {
  std::string out = "\xFF\xFE";
  for (char c : ascii) out += {c, '\0'};
  return out;
}

inline std::string MapXml(int64_t width, int64_t height, int layers, const std::string& tiles = "<int>0</int>") {
  std::string xml =
      "<?xml version=\"1.0\" encoding=\"utf-16\"?><TileMap><Metadata><version>1.2.4</version>"
      "<compressedTileData>true</compressedTileData></Metadata><TileMapWidth>" +
      std::to_string(width) + "</TileMapWidth><TileMapHeight>" + std::to_string(height) + "</TileMapHeight><TileData>";
  for (int i = 0; i < layers; ++i)
    xml += "<TileLayer><Tiles>" + tiles + "</Tiles><Visible>true</Visible><Name>layer " + std::to_string(i) +
           "</Name><LayerType>" + (i == 3 ? "FogOfWar" : "Ground") +
           "</LayerType><SortingLayer>Default</SortingLayer><SortingOrder>" + std::to_string(i) +
           "</SortingOrder><Depth>0</Depth></TileLayer>";
  return xml + "</TileData></TileMap>";
}

inline std::vector<std::string> MapSeeds() {
  const std::string small = MapXml(6, 3, 4, "<int>-3</int><int>5</int><int>7</int><int>-2</int><int>-1</int>");
  return {
      small,
      Utf16(small),
      Utf16(MapXml(40, 25, 2, "<int>-1000</int><int>2147483647</int>")),
      Utf16(MapXml(2147483647, 0, 1)),  // the 438-byte one
      MapXml(4096, 4096, 12),           // twelve layers at the old per-layer cap
  };
}

// ---- the XML form: whatever is accepted is written and read back the same ----

inline void RunTileMapXml(std::string_view input) {
  std::unique_ptr<TileMapSerializeData> record;
  try {
    record = TileMapSerializeData::LoadFromXmlBytes(input);
  } catch (const std::runtime_error&) {
    return;
  }
  if (!record) return;
  const std::string xml = record->GetXmlString();
  auto again = TileMapSerializeData::LoadFromXmlString(xml);
  if (!again || again->GetXmlString() != xml) throw std::logic_error("a record read back differs from the one written");
}

// ---- run-length layer lists: width and height (16 bits each), a fog flag,
// then the entries (32 bits each, little-endian) ----

inline void RunTileMapRle(std::string_view input) {
  FuzzEngine();  // its log is silent
  if (input.size() < 5) return;
  auto u16 = [&](size_t at) { return static_cast<int>(uint8_t(input[at]) | (uint8_t(input[at + 1]) << 8)); };
  const int width = u16(0), height = u16(2);
  const bool fog = input[4] & 1;
  std::vector<int32_t> entries((input.size() - 5) / 4);
  if (!entries.empty()) std::memcpy(entries.data(), input.data() + 5, entries.size() * 4);
  std::vector<int32_t> ids = TileMapSerializeData::Decompress(entries, width, height, fog, "fuzz");
  if (fog || ids.empty()) return;
  if (TileMapSerializeData::Decompress(TileMapSerializeData::Compress(ids), width, height, false, "fuzz") != ids)
    throw std::logic_error("a decoded layer does not survive compression");
}

inline std::string RleInput(int width, int height, bool fog, std::vector<int32_t> entries) {
  std::string out = {char(width & 0xFF), char(width >> 8), char(height & 0xFF), char(height >> 8), char(fog)};
  out.append(reinterpret_cast<const char*>(entries.data()), entries.size() * 4);
  return out;
}

inline std::vector<std::string> RleSeeds() {
  return {RleInput(6, 1, false, {-3, 5, 7, -2, -1}), RleInput(3, 1, true, {-2, 2147483647, 3}),
          RleInput(2, 2, false, {-5, 7, 3, INT32_MIN, 2}), RleInput(65535, 65535, false, {-2147483647, 1})};
}

// ---- tilesets and map data, over an atlas that stays open ----

constexpr const char* kAtlasBundle = "fuzz-tiles.assetbundle";

// The open bundle of the atlas and a tileset over it, held for the process
// (a map load unloads what nothing holds).
struct Tiles {
  engine::Ref<engine::Texture2D> atlas;
  engine::Ref<TileWorld::Tileset> tileset;
};

inline std::string TilesetJson(int tile, int subTilesets) {
  std::string slots;
  for (int i = 0; i < subTilesets; ++i)
    slots += std::string(i ? "," : "") + "{\"name\": \"A\", \"rect\": [0, 512, 512, 512]}";
  return "{\"tileWidth\": " + std::to_string(tile) + ", \"tileHeight\": " + std::to_string(tile) +
         ", \"atlas\": {\"asset\": \"atlas\", \"bundle\": \"" + kAtlasBundle + "\"}, \"slots\": [[" + slots +
         "]], \"collision\": [0, 2, 1, -1]}";
}

inline const Tiles& OpenTiles() {
  static const Tiles tiles = [] {
    FuzzEngine();
    TileWorld::RegisterTileMapTypes();
    std::vector<engine::Color32> pixels(1024 * 1024, engine::Color32(255, 255, 255, 255));
    pixels[1023 * 1024 + 70].a = 0;
    std::vector<uint8_t> png = engine::PngCodec::Encode(1024, 1024, pixels);
    engine::BundleWriter writer(kAtlasBundle);
    writer.Add("atlas", "Texture2D", std::string(png.begin(), png.end()));
    writer.Add("tiles", "Tileset", TilesetJson(64, 1));
    engine::AssetBundle* bundle = engine::AssetBundle::LoadFromMemory(writer.Build());
    Tiles t;
    if (bundle) {
      t.atlas = bundle->LoadAsset<engine::Texture2D>("atlas");
      t.tileset = bundle->LoadAsset<TileWorld::Tileset>("tiles");
    }
    if (!t.tileset) throw std::logic_error("the fuzz tileset does not load");
    return t;
  }();
  return tiles;
}

inline void RunTileset(std::string_view input) {
  OpenTiles();
  engine::BundleWriter writer("fuzz-tileset.assetbundle");
  writer.Add("t", "Tileset", std::string(input));
  engine::AssetBundle* bundle = engine::AssetBundle::LoadFromMemory(writer.Build());
  if (!bundle) return;
  if (auto* tileset = bundle->LoadAsset<TileWorld::Tileset>("t")) tileset->CreateAvailableNameList();
  bundle->Unload(true);
}

inline std::vector<std::string> TilesetSeeds() {
  // 34 KB of 1-pixel tiles: 1800 sub-tilesets of 262144 rectangles each.
  std::string hostile = "{\"tileWidth\": 1, \"tileHeight\": 1, \"atlas\": {\"asset\": \"atlas\", \"bundle\": \"" +
                        std::string(kAtlasBundle) + "\"}, \"slots\": [[";
  for (int i = 0; i < 1800; ++i) hostile += std::string(i ? "," : "") + "{\"rect\":[0,0,1,1]}";
  return {TilesetJson(64, 2), TilesetJson(32, 1), TilesetJson(128, 3), hostile + "]]}"};
}

// Map data from a bundle, decoded into a live map that is then walked,
// revealed and saved.
inline void RunTileMapData(std::string_view input) {
  const Tiles& tiles = OpenTiles();
  engine::BundleWriter writer("fuzz-map.assetbundle");
  writer.Add("m", "TileMapData", std::string(input));
  engine::AssetBundle* bundle = engine::AssetBundle::LoadFromMemory(writer.Build());
  if (!bundle) return;
  engine::Ref<TileWorld::TileMapData> data(bundle->LoadAsset<TileWorld::TileMapData>("m"));
  if (data) {
    engine::GameObject* world = engine::GameObject::Create("FuzzWorld");
    auto* map = world->AddComponent<TileWorld::TileMap>();
    map->set_Tileset(tiles.tileset.get());
    map->set_MapData(data.get());
    if (map->LoadMap()) {
      map->MoveBounds(map->MapTileWidth() - 1, map->MapTileHeight() - 1);
      map->RemoveFogOfWarWithFade({0.64f, -0.64f, 0}, 3);
      map->UpdateChunks();
      map->SaveMap();
    }
    engine::Object::DestroyImmediate(world);
    if (engine::GameObject* pool = engine::GameObject::Find("FuzzWorldData")) engine::Object::DestroyImmediate(pool);
  }
  data = nullptr;
  bundle->Unload(true);
  FuzzEngine().RunFrame();  // frees what the map destroyed on the way
}

}  // namespace tilemap
}  // namespace fuzz_targets
