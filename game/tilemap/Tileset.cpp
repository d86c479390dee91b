/*
 * Reads a tileset from JSON and cuts its atlas into per-tile rectangles, with a collision kind and
 * a transparency flag kept per tile. Load fills the tile size, slots and collision kinds first and
 * assigns the atlas last, because set_AtlasTexture starts the cut. GenerateAutoTileData then sizes
 * the slots from the atlas, flattens them into SubTilesets and derives the other arrays from that
 * list, so its order fixes the tile indices.
 */
#include "game/tilemap/Tileset.h"

#include "engine/assets/AssetKinds.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/render/Material.h"
#include "engine/render/Shader.h"
#include "engine/render/Texture2D.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <set>

namespace TileWorld {

using engine::Log;
using engine::Rect;

Tileset::Tileset(std::string name) : Object(std::move(name)) {}

Tileset::~Tileset() {
  // The material was created through the engine's object registry rather than held by a smart
  // pointer here, so it has to be destroyed explicitly.
  if (engine::Material* m = AtlasMaterial_.get()) engine::Object::DestroyImmediate(m);
}

void Tileset::set_AtlasTexture(engine::Texture2D* texture) {
  // Null clears only the texture, and assigning the current texture again does not repeat the cut;
  // slots and rectangles stay as they are in both cases.
  if (!texture || texture == m_atlasTexture.get()) {
    m_atlasTexture = texture;
    return;
  }
  // Both sides must be whole multiples of the slot size, since slots are counted and located by
  // integer division. A refused texture also drops the one held before.
  if (texture->width() % TilesetSlotSize != 0 || texture->height() % TilesetSlotSize != 0) {
    m_atlasTexture = nullptr;
    Log::Error(fmt::format(" TilesetsAtlasTexture.set: atlas texture has a wrong size {0}x{1}", texture->width(),
                           texture->height()));
    return;
  }
  // Cells draw whole tiles side by side: a filtered sample at a cell's edge
  // would blend in the neighbouring tile of the atlas (or its transparent
  // margin) and seam the map.
  texture->filterMode = engine::FilterMode::Point;
  // Stored before the cut, which reads the atlas size and pixels from this member.
  m_atlasTexture = texture;
  GenerateAutoTileData();
  RefreshMaterial();
}

void Tileset::RefreshMaterial() {
  // Creates the material at most once while it lives, which lets both the setter and
  // GenerateAutoTileData call this freely.
  if (AtlasMaterial_) return;
  Log::Info("in refreshMaterial, Create a new Material.");
  engine::Shader* shader = engine::Shader::Find("Unlit/Transparent");
  engine::Engine* engine = engine::Engine::TryCurrent();
  if (!shader || !engine) {
    // Clearing the atlas makes the rest of GenerateAutoTileData see no slots, so its lists come
    // out empty.
    m_atlasTexture = nullptr;
    Log::Error(" TilesetsAtlasTexture.set: there was an error creating the material asset at ");
    return;
  }
  engine::Material* material = engine->objects().Create<engine::Material>(shader, name() + " Atlas");
  material->set_mainTexture(m_atlasTexture.get());
  AtlasMaterial_ = material;
}

Rect Tileset::CalculateAtlasSlotRectByIdx(int idx) const {
  // Slots run along x first: with four per row, index 6 is column 2, row 1. Without an atlas,
  // perRow is 0 and the early return avoids dividing by it.
  int perRow = m_atlasTexture ? m_atlasTexture->width() / TilesetSlotSize : 0;
  if (perRow <= 0) return Rect(0, 0, TilesetSlotSize, TilesetSlotSize);
  return Rect(static_cast<float>((idx % perRow) * TilesetSlotSize),
              static_cast<float>((idx / perRow) * TilesetSlotSize), TilesetSlotSize, TilesetSlotSize);
}

void Tileset::BuildAtlasSlotData() {
  int slots =
      m_atlasTexture ? (m_atlasTexture->height() / TilesetSlotSize) * (m_atlasTexture->width() / TilesetSlotSize) : 0;
  if (slots <= 0) {
    AtlasSlots.reset();
    return;
  }
  if (!AtlasSlots) AtlasSlots.emplace();
  // Resizing keeps the leading slots with their sub-tilesets, adds empty ones if the atlas has
  // room for more, and discards those beyond its capacity.
  AtlasSlots->resize(static_cast<size_t>(slots));
}

// Flattens the slots in order, skipping null entries. The pointers are shared, so the offsets
// GenerateAutoTileData writes through this list also show in the slots.
void Tileset::BuildSubTilesetsList() {
  SubTilesets.clear();
  if (!AtlasSlots) return;
  for (const AtlasSlot& slot : *AtlasSlots)
    for (const auto& sub : slot.SubTilesets)
      if (sub) SubTilesets.push_back(sub);
}

std::vector<std::string> Tileset::CreateAvailableNameList() {
  // The list is rebuilt first so that names in slots edited since the last cut count as used. Only
  // the single letters A to Z are offered.
  BuildSubTilesetsList();
  std::set<std::string> used;
  for (const auto& sub : SubTilesets) used.insert(sub->Name);
  std::vector<std::string> names;
  for (char c = 'A'; c <= 'Z'; ++c)
    if (!used.count(std::string(1, c))) names.emplace_back(1, c);
  return names;
}

namespace {

// Sub-tileset origins beyond this are far outside any atlas; holding them
// there keeps the integer arithmetic of the cut defined.
constexpr float kMaxAtlasCoordinate = 16777216.0f;  // 2^24

int AtlasPixel(float v) {
  // NaN is the one value unequal to itself; it would pass through the clamp and make the integer
  // cast undefined.
  if (!(v == v)) return 0;  // NaN
  return static_cast<int>(std::clamp(std::trunc(v), -kMaxAtlasCoordinate, kMaxAtlasCoordinate));
}

}  // namespace

std::string Tileset::CheckTileCount(size_t subTilesets) const {
  // The cut of GenerateAutoTileData: rows from the top while a whole tile
  // fits, columns while one starts inside.
  const size_t rows = TileHeight > 0 && TileHeight <= SubTilesetSize ? SubTilesetSize / TileHeight : 0;
  // Rounded up because a last column may overhang, whereas rows are rounded down: a 256-pixel
  // sub-tileset with 100-pixel tiles would give 2 rows and 3 columns.
  const size_t columns = TileWidth > 0 ? (SubTilesetSize + TileWidth - 1) / TileWidth : 0;
  // The collision and alpha arrays reserve k_TilesPerSubTileset entries whatever the tile size, so
  // the larger count is what must fit.
  const size_t perSubTileset = std::max(rows * columns, size_t{k_TilesPerSubTileset});
  // Dividing the limit instead of multiplying the count keeps this test free of overflow.
  if (subTilesets <= k_MaxTileRects / perSubTileset) return {};
  return fmt::format("{0} sub-tilesets of {1}x{2} tiles need {3} tile rectangles, more than {4}", subTilesets,
                     TileWidth, TileHeight, subTilesets * perSubTileset, k_MaxTileRects);
}

void Tileset::GenerateAutoTileData() {
  // The order matters: this call may clear the atlas, the slot count comes from the atlas, and the
  // flat list comes from the slots.
  RefreshMaterial();
  BuildAtlasSlotData();
  BuildSubTilesetsList();
  if (std::string why = CheckTileCount(SubTilesets.size()); !why.empty()) {
    Log::Error(" Tileset.GenerateAutoTileData: " + why);
    // With the list emptied, the code below leaves every per-tile array empty too.
    SubTilesets.clear();
  }

  AutoTileRects.clear();
  for (const auto& sub : SubTilesets) {
    // Index of this sub-tileset's first rectangle; if each yields 64, the third one starts at 128.
    sub->TilePartOffset = static_cast<int>(AutoTileRects.size());
    const int x0 = AtlasPixel(sub->AtlasRec.x), y0 = AtlasPixel(sub->AtlasRec.y);
    if (TileWidth <= 0 || TileHeight <= 0) continue;
    // Starts at the highest y and steps down, so rectangle order is row by row from the top. For a
    // size of 256 and 32-pixel tiles, y runs from 224 to 0.
    for (int y = SubTilesetSize - TileHeight; y >= 0; y -= TileHeight)
      for (int x = 0; x < SubTilesetSize; x += TileWidth)
        AutoTileRects.emplace_back(static_cast<float>(x0 + x), static_cast<float>(y0 + y),
                                   static_cast<float>(TileWidth), static_cast<float>(TileHeight));
  }

  const size_t n = SubTilesets.size();
  Log::Info(fmt::format("当前subtilesets:{0}, tileNb:{1}", n, n * k_TilesPerSubTileset));
  const size_t tiles = n * k_TilesPerSubTileset;
  // Kinds already present survive when their count fits, which is how those read by Load are kept;
  // any other count resets all to PASSABLE.
  if (AutotileCollType.size() != tiles) AutotileCollType.assign(tiles, eTileCollisionType::PASSABLE);
  IsAutoTileHasAlpha.assign(tiles, false);

  engine::Texture2D* atlas = m_atlasTexture.get();
  if (!atlas) return;
  const auto& pixels = atlas->GetPixels32();
  const int w = atlas->width(), h = atlas->height();
  // Bounded by both arrays, as the number of rectangles depends on the tile size while the number
  // of flags does not.
  for (size_t k = 0; k < AutoTileRects.size() && k < IsAutoTileHasAlpha.size(); ++k) {
    const Rect& r = AutoTileRects[k];
    const int rx = static_cast<int>(r.x), ry = static_cast<int>(r.y);
    bool alpha = false;
    for (int y = ry; y < ry + static_cast<int>(r.height) && !alpha; ++y) {
      // Parts of a rectangle outside the atlas are skipped to keep the pixel index in range; a
      // rectangle wholly outside therefore stays flagged as opaque.
      if (y < 0 || y >= h) continue;
      for (int x = rx; x < rx + static_cast<int>(r.width); ++x) {
        if (x < 0 || x >= w) continue;
        // One pixel that is not fully opaque settles the tile: the break leaves the row and the
        // outer condition ends the scan.
        if (pixels[static_cast<size_t>(y) * w + x].a != 255) {
          alpha = true;
          break;
        }
      }
    }
    IsAutoTileHasAlpha[k] = alpha;
  }
}

std::unique_ptr<engine::Object> Tileset::Load(engine::AssetSource& source) {
  // Exceptions are off, so malformed text yields a discarded value that fails the object test
  // below.
  nlohmann::json j = nlohmann::json::parse(source.bytes(), nullptr, false);
  if (!j.is_object()) {
    source.Fail("a tileset is a JSON object");
    return nullptr;
  }
  auto tileset = std::make_unique<Tileset>(source.name());
  auto intField = [&](const char* key, int fallback, int lo, int hi, int* out) {
    if (!j.contains(key)) return *out = fallback, true;
    // The range is tested in 64 bits before narrowing, so 4294967328 is refused instead of
    // wrapping to 32.
    if (!j[key].is_number_integer() || j[key].get<int64_t>() < lo || j[key].get<int64_t>() > hi) {
      source.Fail(fmt::format("tileset field '{0}' must be an integer from {1} to {2}", key, lo, hi));
      return false;
    }
    *out = j[key].get<int>();
    return true;
  };
  // Sizes of at least 1 keep the cut's loops advancing, and the upper limit guarantees that one
  // row fits.
  if (!intField("tileWidth", 32, 1, SubTilesetSize, &tileset->TileWidth) ||
      !intField("tileHeight", 32, 1, SubTilesetSize, &tileset->TileHeight) ||
      !intField("tilesPerRow", 8, 1, SubTilesetSize, &tileset->TilesPerRow))
    return nullptr;

  if (j.contains("slots")) {
    if (!j["slots"].is_array()) {
      source.Fail("tileset field 'slots' must be an array of arrays");
      return nullptr;
    }
    std::vector<AtlasSlot> slots;
    for (const auto& slot : j["slots"]) {
      if (!slot.is_array()) {
        source.Fail("tileset field 'slots' must be an array of arrays");
        return nullptr;
      }
      AtlasSlot s;
      for (const auto& sub : slot) {
        const auto* rect = sub.is_object() && sub.contains("rect") ? &sub["rect"] : nullptr;
        auto pixels = [](const auto& v) {
          return v.is_number() && std::fabs(v.template get<double>()) <= kMaxAtlasCoordinate;
        };
        if (!rect || !rect->is_array() || rect->size() != 4 || !std::all_of(rect->begin(), rect->end(), pixels)) {
          source.Fail("a sub-tileset needs \"rect\": [x, y, width, height], numbers of at most 2^24 pixels");
          return nullptr;
        }
        auto conf = std::make_shared<SubTilesetConf>();
        conf->AtlasRec =
            Rect((*rect)[0].get<float>(), (*rect)[1].get<float>(), (*rect)[2].get<float>(), (*rect)[3].get<float>());
        if (sub.contains("name") && sub["name"].is_string()) conf->Name = sub["name"].get<std::string>();
        // A source that is not a texture leaves SourceTexture null without failing the load,
        // unlike the atlas below.
        if (sub.contains("source"))
          conf->SourceTexture = dynamic_cast<engine::Texture2D*>(source.Resolve(sub["source"]));
        s.SubTilesets.push_back(std::move(conf));
      }
      slots.push_back(std::move(s));
    }
    size_t subTilesets = 0;
    for (const AtlasSlot& slot : slots) subTilesets += slot.SubTilesets.size();
    // Checked before the slots are handed over, so an oversized tileset fails to load here rather
    // than being emptied during the cut.
    if (std::string why = tileset->CheckTileCount(subTilesets); !why.empty()) {
      source.Fail("the tileset has " + why);
      return nullptr;
    }
    tileset->AtlasSlots = std::move(slots);
  }
  if (j.contains("collision")) {
    if (!j["collision"].is_array()) {
      source.Fail("tileset field 'collision' must be an array of collision kinds");
      return nullptr;
    }
    for (const auto& c : j["collision"]) {
      // The enum's value 3 is its size marker, not a kind, hence the exclusive bound.
      if (!c.is_number_integer() || c.get<int64_t>() < -1 || c.get<int64_t>() >= 3) {
        source.Fail("a collision kind is -1, 0, 1 or 2");
        return nullptr;
      }
      tileset->AutotileCollType.push_back(static_cast<eTileCollisionType>(c.get<int>()));
    }
  }
  if (j.contains("atlas")) {
    auto* atlas = dynamic_cast<engine::Texture2D*>(source.Resolve(j["atlas"]));
    if (!atlas) {
      source.Fail("the tileset's atlas texture was not found");
      return nullptr;
    }
    // Must follow the slots and collision kinds, which the cut started here consumes.
    tileset->set_AtlasTexture(atlas);
  }
  return tileset;
}

}  // namespace TileWorld
