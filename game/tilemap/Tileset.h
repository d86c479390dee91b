#pragma once
// Tileset: the atlas a tile map draws with, cut into 1024 x 1024 slots holding
// 512 x 512 sub-tilesets of 64 tiles each, with the derived picture rectangle,
// alpha flag and collision kind of every tile. Atlas pixels have their origin at
// the bottom-left corner.
//
// A bundle entry of kind "Tileset" holds JSON:
//   {"tileWidth": 64, "tileHeight": 64, "tilesPerRow": 8,
//    "atlas": {"asset": "WorldAtlas"},
//    "slots": [[{"name": "A", "rect": [x, y, w, h], "source": {"asset": ...}?}, ...], ...],
//    "collision": [0, 2, ...]}

#include "engine/core/Object.h"
#include "engine/core/Rect.h"
#include "engine/core/TypeName.h"
#include "engine/render/Material.h"
#include "engine/render/Texture2D.h"
#include "game/tilemap/TileTypes.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace engine {
class AssetSource;
}

namespace TileWorld {

class Tileset final : public engine::Object {
  ENGINE_TYPE(Tileset)

 public:
  static constexpr int k_MaxTextureSize = 4096;
  static constexpr int k_TilesPerSubTileset = 64;
  static constexpr int PixelToUnits = 100;
  static constexpr int TilesetSlotSize = 1024;
  static constexpr int SubTilesetSize = 512;
  // Tile rectangles (and entries of the per-tile tables) one tileset may
  // have: 1024 sub-tilesets of 64-pixel tiles, far more than an atlas of
  // k_MaxTextureSize holds. Past it the sub-tilesets are refused.
  static constexpr size_t k_MaxTileRects = size_t{1} << 16;

  struct SubTilesetConf {
    engine::Rect AtlasRec;
    std::string Name;
    engine::Ref<engine::Texture2D> SourceTexture;
    int TilePartOffset = 0;
  };
  struct AtlasSlot {
    std::vector<std::shared_ptr<SubTilesetConf>> SubTilesets;
  };

  explicit Tileset(std::string name = {});
  ~Tileset() override;

  int TileWidth = 32;
  int TileHeight = 32;
  int TilesPerRow = 8;
  std::vector<std::shared_ptr<SubTilesetConf>> SubTilesets;
  std::optional<std::vector<AtlasSlot>> AtlasSlots;
  std::vector<eTileCollisionType> AutotileCollType;
  std::vector<bool> IsAutoTileHasAlpha;
  std::vector<engine::Rect> AutoTileRects;

  float TileWorldWidth() const { return static_cast<float>(TileWidth) / PixelToUnits; }
  float TileWorldHeight() const { return static_cast<float>(TileHeight) / PixelToUnits; }
  int TilePartWidth() const { return TileWidth / 2; }
  int TilePartHeight() const { return TileHeight / 2; }

  engine::Texture2D* AtlasTexture() const { return m_atlasTexture.get(); }
  // Validates the size (multiples of 1024), has the texture sampled by
  // nearest texel (no bleeding between tiles) and rebuilds the tile data.
  void set_AtlasTexture(engine::Texture2D* texture);
  engine::Material* AtlasMaterial() const { return AtlasMaterial_.get(); }

  // Rebuilds the slots, sub-tilesets, rectangles and per-tile tables; more
  // sub-tilesets than k_MaxTileRects allows are logged and none is kept.
  void GenerateAutoTileData();
  // Empty when this many sub-tilesets fit k_MaxTileRects at the present tile
  // size (rectangles and the 64-entry id tables alike), else the reason.
  std::string CheckTileCount(size_t subTilesets) const;
  engine::Rect CalculateAtlasSlotRectByIdx(int idx) const;
  void BuildAtlasSlotData();
  void BuildSubTilesetsList();
  std::vector<std::string> CreateAvailableNameList();
  void RefreshMaterial();

  // The asset loader of kind "Tileset" (JSON above); null with the reason in
  // source on malformed data.
  static std::unique_ptr<engine::Object> Load(engine::AssetSource& source);

 private:
  engine::Ref<engine::Texture2D> m_atlasTexture;
  engine::Ref<engine::Material> AtlasMaterial_;
};

}  // namespace TileWorld
