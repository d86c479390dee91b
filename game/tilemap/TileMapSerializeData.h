#pragma once
// The record a tile map travels in: size, format metadata and one run-length
// compressed list of ids per layer, with its XML text form.
//
// Compressed list: cells row by row; a run of one value is the value, a run of
// n >= 2 equal values is -n followed by the value (every real value is >= -1, so
// anything below -1 is a count). Fog layers store their ids shifted right by one
// bit as unsigned, so they never look like counts.

#include "game/tilemap/TileTypes.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace TileWorld {

class TileMap;

class TileMapSerializeData {
 public:
  static constexpr const char* k_version = "1.2.4";
  // What one record may ask for. No shipped map comes near these; a record
  // past them is refused before anything is allocated for it.
  static constexpr int64_t k_MaxCells = int64_t{1} << 20;  // cells over all layers
  static constexpr int k_MaxLayers = 256;

  // Empty when a map of width x height cells with this many layers is within
  // the bounds above (a negative size is never); else the reason it is not.
  static std::string CheckSize(int64_t width, int64_t height, int64_t layers);

  struct MetadataChunk {
    std::string version = k_version;
    bool compressedTileData = true;
  };

  struct TileLayer {
    std::vector<int32_t> Tiles;
    bool Visible = true;
    std::optional<std::string> Name;  // absent: left out of the XML
    eLayerType LayerType = eLayerType::Ground;
    std::optional<std::string> SortingLayer = std::string("Default");
    int32_t SortingOrder = 0;
    float Depth = 0;
  };

  std::shared_ptr<MetadataChunk> Metadata = std::make_shared<MetadataChunk>();
  int32_t TileMapWidth = 0;
  int32_t TileMapHeight = 0;
  std::shared_ptr<std::vector<std::shared_ptr<TileLayer>>> TileData =
      std::make_shared<std::vector<std::shared_ptr<TileLayer>>>();

  // Encodes the live map; a negative size means this record's own. False (and
  // nothing changed) when the map has no cell arrays.
  bool SaveData(TileMap& map, int width = -1, int height = -1);
  // Rebuilds the live map's layers from this record. A record past the bounds
  // above is logged and leaves the map initialised and empty: false.
  bool LoadToMap(TileMap& map) const;
  // Shares the other record's parts (not copies).
  void CopyData(const TileMapSerializeData& other);

  // One line: an XML declaration naming "utf-16", then the TileMap element.
  std::string GetXmlString() const;
  // Parses the XML form; empty text gives none. Throws std::runtime_error with
  // the reason for text that is not such a record.
  static std::unique_ptr<TileMapSerializeData> LoadFromXmlString(const std::string& xml);
  // Writes the XML form, replacing the file (through a temporary file in the
  // same folder). Throws std::runtime_error when it cannot be written.
  void SaveToFile(const std::string& path) const;
  // Parses the XML form as a file or an asset holds it: UTF-16 (either byte
  // order, with a byte order mark) or UTF-8. Empty bytes give none; throws
  // std::runtime_error with the reason for bytes that are not such a record.
  static std::unique_ptr<TileMapSerializeData> LoadFromXmlBytes(std::string_view bytes);
  // Reads a file written by SaveToFile: none for a missing or empty file;
  // throws std::runtime_error with the reason when it is not such a record.
  static std::unique_ptr<TileMapSerializeData> LoadFromFile(const std::string& path);

  // The compressed list of one layer's values, visited row by row; an empty
  // list is the single entry 0. A value below -1 is logged with layerName and
  // written as -1.
  static std::vector<int32_t> Compress(const std::vector<int32_t>& values, const std::string* layerName = nullptr);
  // Decodes entries into a W x H array of ids; written marks the cells the
  // entries set (ordinary ids of -1 set nothing). Logs and skips repeats larger
  // than the map; cells past the last one are dropped. A size past the bounds
  // is logged and gives an empty array.
  static std::vector<int32_t> Decompress(const std::vector<int32_t>& entries, int width, int height, bool fog,
                                         const std::string& layerName, std::vector<bool>* written = nullptr);
  // The same walk, handing each set cell to set(cellIndex, id).
  template <class Set>
  static void Decode(const std::vector<int32_t>& entries, int width, int height, bool fog, const std::string& layerName,
                     Set&& set);

 private:
  static void LogRepeatTooLarge(const std::string& layerName, int64_t repeat, int64_t cells);
};

template <class Set>
void TileMapSerializeData::Decode(const std::vector<int32_t>& entries, int width, int height, bool fog,
                                  const std::string& layerName, Set&& set) {
  const int64_t cells = int64_t{width > 0 ? width : 0} * (height > 0 ? height : 0);
  int64_t repeat = 1;
  int64_t c = 0;
  for (int32_t e : entries) {
    if (e < -1) {
      repeat = -int64_t{e};  // 64 bits: -INT32_MIN does not fit in 32
      continue;
    }
    if (repeat > cells) {
      LogRepeatTooLarge(layerName, repeat, cells);
    } else {
      const int32_t id = fog ? static_cast<int32_t>(static_cast<uint32_t>(e) << 1) : e;
      // Cells past the last one are dropped, as setting an outside cell is;
      // an ordinary -1 sets nothing.
      const int64_t end = c + repeat;
      if (id >= 0 || fog)
        for (int64_t k = c; k < end && k < cells; ++k) set(static_cast<size_t>(k), id);
      c = end;
    }
    repeat = 1;
  }
}

}  // namespace TileWorld
