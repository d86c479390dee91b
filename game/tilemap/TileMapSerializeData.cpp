/*
 * Converts a tile map between three forms: the live TileMap, a record of run-length coded layers,
 * and XML text. SaveData reads cells from the map and compresses them, and LoadToMap decodes them
 * back through SetAutoTile. GetXmlString and SaveToFile write the record, while the string, byte
 * and file loaders meet in Parse and FromDocument. CheckSize bounds the cell count before cells
 * are allocated or layers are read. Malformed XML is reported by throwing std::runtime_error,
 * whereas a size refused by LoadToMap is logged and returned as false.
 */
#include "game/tilemap/TileMapSerializeData.h"

#include "engine/core/FileUtil.h"
#include "engine/core/Log.h"
#include "game/tilemap/TileMap.h"

#include <fmt/format.h>
#include <pugixml.hpp>

#include <charconv>
#include <cstring>
#include <stdexcept>

namespace TileWorld {

using engine::Log;

namespace {

// Written by hand ahead of the document in GetXmlString; SaveToFile parses it back so that the
// file carries it too.
const char* kDeclaration = "<?xml version=\"1.0\" encoding=\"utf-16\"?>";

// Negative entries in a stored layer are repeat counts, so a fog id, which may use all 32 bits, is
// shifted right by one as unsigned and can't come out negative. Id -1 becomes 2147483647; the
// lowest bit is lost.
int32_t StoredValue(int32_t id, bool fog) { return fog ? static_cast<int32_t>(static_cast<uint32_t>(id) >> 1) : id; }

}  // namespace

const char* LayerTypeName(eLayerType type) {
  switch (type) {
    case eLayerType::Ground: return "Ground";
    case eLayerType::Overlay: return "Overlay";
    case eLayerType::Objects: return "Objects";
    case eLayerType::FogOfWar: return "FogOfWar";
  }
  // Reached only by a value outside the enum, which is then written as Ground.
  return "Ground";
}

// Compares with LayerTypeName, so writing and reading share one spelling, case included. On
// failure *out is left as it was. A new layer type must be added to this list as well as to the
// switch.
bool ParseLayerType(const char* text, eLayerType* out) {
  for (eLayerType t : {eLayerType::Ground, eLayerType::Overlay, eLayerType::Objects, eLayerType::FogOfWar}) {
    if (std::strcmp(text, LayerTypeName(t)) == 0) {
      *out = t;
      return true;
    }
  }
  return false;
}

// Returns an empty string when the size is allowed, otherwise a phrase that callers append to "a
// map of".
std::string TileMapSerializeData::CheckSize(int64_t width, int64_t height, int64_t layers) {
  if (layers < 0 || layers > k_MaxLayers)
    return fmt::format("{0} layers is outside 0..{1} layers", layers, k_MaxLayers);
  // Each side is checked first, so the product below cannot overflow. A map
  // without layers still counts one: its size alone sets the cost of adding
  // a layer or walking its cells.
  if (width < 0 || height < 0 || width > k_MaxCells || height > k_MaxCells ||
      width * height * std::max<int64_t>(layers, 1) > k_MaxCells)
    return fmt::format("{0} x {1} cells in {2} layers is outside 0..{3} cells over all layers", width, height, layers,
                       k_MaxCells);
  return {};
}

// Run-length codes a layer: a run of two or more equal values becomes its negated length followed
// by the value, and a single value stands alone. So 5 5 5 7 -1 -1 is stored as -3 5 7 -2 -1. No
// values at all give a single 0.
std::vector<int32_t> TileMapSerializeData::Compress(const std::vector<int32_t>& values, const std::string* layerName) {
  std::vector<int32_t> out;
  if (values.empty()) return {0};
  size_t i = 0;
  while (i < values.size()) {
    size_t j = i + 1;
    while (j < values.size() && values[j] == values[i]) ++j;
    size_t run = j - i;
    // Runs of one get no count, so counts are -2 or lower and can't be mistaken for the empty tile
    // -1.
    if (run >= 2) out.push_back(-static_cast<int32_t>(run));
    int32_t value = values[i];
    if (value < -1) {
      // It would read back as a repeat count.
      Log::Error(" Wrong tile id found when compressing the tile layer " + (layerName ? *layerName : std::string()));
      // Only the value is replaced; the count already pushed stays, so the layer keeps its number
      // of cells. A pair of -4 is stored as -2 -1.
      value = -1;
    }
    out.push_back(value);
    i = j;
  }
  return out;
}

void TileMapSerializeData::LogRepeatTooLarge(const std::string& layerName, int64_t repeat, int64_t cells) {
  Log::Error(fmt::format("Error uncompressing layer {0}. The repetition of a tile was higher than map tiles {1} > {2}",
                         layerName, repeat, cells));
}

// Expands one layer into an id per cell, row by row. Cells the entries don't reach stay -1, and
// written, when given, tells those apart from cells that were decoded as -1. A refused size leaves
// both results empty.
std::vector<int32_t> TileMapSerializeData::Decompress(const std::vector<int32_t>& entries, int width, int height,
                                                      bool fog, const std::string& layerName,
                                                      std::vector<bool>* written) {
  // Negative sides count as 0 here, giving an empty result rather than an error.
  width = std::max(width, 0);
  height = std::max(height, 0);
  if (std::string why = CheckSize(width, height, 1); !why.empty()) {
    Log::Error(fmt::format("Error uncompressing layer {0}: a map of {1}", layerName, why));
    if (written) written->clear();
    return {};
  }
  // Widened before multiplying, so the product is not computed in int.
  const size_t cells = static_cast<size_t>(width) * height;
  std::vector<int32_t> ids(cells, -1);
  if (written) written->assign(cells, false);
  Decode(entries, width, height, fog, layerName, [&](size_t cell, int32_t id) {
    ids[cell] = id;
    if (written) (*written)[cell] = true;
  });
  return ids;
}

// Rebuilds the record's layers from the map's live cells. A side larger than the map pads with
// empty cells, because GetAutoTile answers -1 there, and a smaller one crops. A negative side
// falls back to the record's own.
bool TileMapSerializeData::SaveData(TileMap& map, int width, int height) {
  if (width < 0) width = TileMapWidth;
  if (height < 0) height = TileMapHeight;
  // Tested before anything is cleared, so a map without layers leaves the record's content alone.
  if (map.TileLayers.empty()) return false;
  Metadata->version = k_version;
  TileData->clear();
  for (size_t layer = 0; layer < map.MapLayers.size(); ++layer) {
    const TileMap::MapLayer& mapLayer = map.MapLayers[layer];
    const bool fog = mapLayer.LayerType == eLayerType::FogOfWar;
    std::vector<int32_t> values;
    // The record's own sides could be negative too, and cast to size_t they would ask for an
    // enormous reservation.
    if (width > 0 && height > 0) values.reserve(static_cast<size_t>(width) * height);
    for (int y = 0; y < height && width > 0; ++y)
      for (int x = 0; x < width; ++x)
        values.push_back(StoredValue(map.GetAutoTile(x, y, static_cast<int>(layer)).Id, fog));
    auto stored = std::make_shared<TileLayer>();
    stored->Tiles = Compress(values, &mapLayer.Name);
    stored->Depth = mapLayer.Depth;
    stored->LayerType = mapLayer.LayerType;
    stored->SortingLayer = mapLayer.SortingLayer;
    stored->SortingOrder = mapLayer.SortingOrder;
    stored->Name = mapLayer.Name;
    stored->Visible = mapLayer.Visible;
    TileData->push_back(std::move(stored));
  }
  // The size must change last. When called from SaveMap, this record is the one GetAutoTile takes
  // the map's width from: growing a map from 10 to 20 wide, cell (0, 1) still lies at index 10,
  // but would be sought at 20 if the width had already changed.
  TileMapWidth = width;
  TileMapHeight = height;
  return true;
}

// Fills the map from this record. The record should be the map's own MapData, since SetAutoTile
// checks and indexes positions by the size found there.
bool TileMapSerializeData::LoadToMap(TileMap& map) const {
  // Comes before the size check, so a refused record does not leave the previous map's cells in
  // place.
  map.Initialize();
  const int w = std::max(TileMapWidth, 0), h = std::max(TileMapHeight, 0);
  if (std::string why = CheckSize(w, h, static_cast<int64_t>(TileData->size())); !why.empty()) {
    Log::Error("TileMapSerializeData.LoadToMap failed, a map of " + why);
    return false;
  }
  for (size_t i = 0; i < TileData->size(); ++i) {
    const TileLayer& stored = *(*TileData)[i];
    TileMap::MapLayer layer;
    // The map has no notion of a missing name, so an absent one becomes empty; a later SaveData
    // then stores it as present.
    layer.Name = stored.Name.value_or("");
    layer.Visible = stored.Visible;
    layer.LayerType = stored.LayerType;
    layer.SortingOrder = stored.SortingOrder;
    layer.SortingLayer = stored.SortingLayer.value_or("");
    layer.Depth = stored.Depth;
    layer.TileLayerIdx = static_cast<int>(i);
    map.MapLayers.push_back(std::move(layer));
    // Layer and cells must both be appended before decoding, because SetAutoTile ignores a layer
    // index that either list lacks.
    map.TileLayers.emplace_back(static_cast<size_t>(w) * h);
    const bool fog = stored.LayerType == eLayerType::FogOfWar;
    const std::string& name = map.MapLayers.back().Name;
    Decode(stored.Tiles, w, h, fog, name, [&](size_t c, int32_t id) {
      // Cell numbers run row by row: at width 10, cell 23 is x 3, y 2. Refreshing is put off until
      // all layers are in.
      map.SetAutoTile(static_cast<int>(c % w), static_cast<int>(c / w), id, static_cast<int>(i), false);
    });
  }
  map.RefreshAllTiles();
  map.UpdateChunkLayersData();
  return true;
}

void TileMapSerializeData::CopyData(const TileMapSerializeData& other) {
  Metadata = other.Metadata;
  TileMapWidth = other.TileMapWidth;
  TileMapHeight = other.TileMapHeight;
  TileData = other.TileData;
}

// ---- XML form ----

namespace {

// The text goes in as a character data node, so pugixml escapes characters such as < and & when
// saving.
void AddText(pugi::xml_node parent, const char* name, const std::string& text) {
  parent.append_child(name).append_child(pugi::node_pcdata).set_value(text.c_str());
}

std::string Bool(bool b) { return b ? "true" : "false"; }

// Strict access to the XML: a required element that is missing, or text that does not parse in
// full, throws with the place named, so a damaged record is refused rather than filled with
// defaults.
class XmlReader {
 public:
  explicit XmlReader(pugi::xml_node root) : root_(root) {}

  pugi::xml_node Child(pugi::xml_node parent, const char* name, const std::string& where) {
    pugi::xml_node n = parent.child(name);
    if (!n) throw std::runtime_error(fmt::format("tile map XML: {0} has no {1} element", where, name));
    return n;
  }
  static std::string Text(pugi::xml_node n) { return n.child_value(); }
  static int32_t Int(pugi::xml_node n, const std::string& where) {
    std::string t = Text(n);
    int32_t v = 0;
    auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
    // The end pointer must reach the end of the text, which refuses "12a" and "12 " as well as
    // values too large for 32 bits.
    if (ec != std::errc() || p != t.data() + t.size() || t.empty())
      throw std::runtime_error(fmt::format("tile map XML: {0} is not a 32-bit integer: '{1}'", where, t));
    return v;
  }
  static float Float(pugi::xml_node n, const std::string& where) {
    std::string t = Text(n);
    float v = 0;
    auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
    if (ec != std::errc() || p != t.data() + t.size() || t.empty())
      throw std::runtime_error(fmt::format("tile map XML: {0} is not a number: '{1}'", where, t));
    return v;
  }
  // Accepts just the two spellings the writer produces; "True" or "1" throws.
  static bool Bool(pugi::xml_node n, const std::string& where) {
    std::string t = Text(n);
    if (t == "true") return true;
    if (t == "false") return false;
    throw std::runtime_error(fmt::format("tile map XML: {0} is not true or false: '{1}'", where, t));
  }

 private:
  pugi::xml_node root_;
};

}  // namespace

// Returns the record as UTF-8 text without indentation, its tiles still in compressed form, one
// int element per entry.
std::string TileMapSerializeData::GetXmlString() const {
  pugi::xml_document doc;
  pugi::xml_node root = doc.append_child("TileMap");
  pugi::xml_node meta = root.append_child("Metadata");
  AddText(meta, "version", Metadata->version);
  AddText(meta, "compressedTileData", Bool(Metadata->compressedTileData));
  AddText(root, "TileMapWidth", std::to_string(TileMapWidth));
  AddText(root, "TileMapHeight", std::to_string(TileMapHeight));
  pugi::xml_node data = root.append_child("TileData");
  for (const auto& layer : *TileData) {
    pugi::xml_node l = data.append_child("TileLayer");
    pugi::xml_node tiles = l.append_child("Tiles");
    for (int32_t v : layer->Tiles) AddText(tiles, "int", std::to_string(v));
    AddText(l, "Visible", Bool(layer->Visible));
    // A missing name writes no element while an empty one writes an empty element, so the reader
    // can tell them apart.
    if (layer->Name) AddText(l, "Name", *layer->Name);
    AddText(l, "LayerType", LayerTypeName(layer->LayerType));
    if (layer->SortingLayer) AddText(l, "SortingLayer", *layer->SortingLayer);
    AddText(l, "SortingOrder", std::to_string(layer->SortingOrder));
    // The default format gives the shortest text that reads back as the same float, independent of
    // locale.
    AddText(l, "Depth", fmt::format("{}", layer->Depth));
  }
  struct Writer : pugi::xml_writer {
    std::string out;
    void write(const void* data, size_t size) override { out.append(static_cast<const char*>(data), size); }
  } writer;
  writer.out = kDeclaration;
  // The declaration is already in the output, so pugixml is told not to add its own.
  doc.save(writer, "", pugi::format_raw | pugi::format_no_declaration, pugi::encoding_utf8);
  return writer.out;
}

namespace {

// Builds a record from a parsed document and throws at the first thing wrong, so a caller never
// receives a partly filled one. Elements are looked up by name, so their order within a parent is
// free, except that layers and tile entries keep document order.
std::unique_ptr<TileMapSerializeData> FromDocument(const pugi::xml_document& doc) {
  XmlReader r(doc);
  pugi::xml_node root = doc.child("TileMap");
  if (!root) throw std::runtime_error("tile map XML: the root element is not TileMap");
  auto record = std::make_unique<TileMapSerializeData>();
  pugi::xml_node meta = r.Child(root, "Metadata", "TileMap");
  record->Metadata->version = XmlReader::Text(r.Child(meta, "version", "Metadata"));
  record->Metadata->compressedTileData =
      XmlReader::Bool(r.Child(meta, "compressedTileData", "Metadata"), "Metadata.compressedTileData");
  record->TileMapWidth = XmlReader::Int(r.Child(root, "TileMapWidth", "TileMap"), "TileMapWidth");
  record->TileMapHeight = XmlReader::Int(r.Child(root, "TileMapHeight", "TileMap"), "TileMapHeight");
  pugi::xml_node tileData = r.Child(root, "TileData", "TileMap");
  int64_t layers = 0;
  // Counting stops one past the limit, which is enough for CheckSize to refuse the record without
  // walking a huge list.
  for (pugi::xml_node l = tileData.child("TileLayer"); l && layers <= TileMapSerializeData::k_MaxLayers;
       l = l.next_sibling("TileLayer"))
    ++layers;
  // Done before any layer is read. Negative sides are refused here, unlike in LoadToMap, which
  // treats them as 0.
  if (std::string why = TileMapSerializeData::CheckSize(record->TileMapWidth, record->TileMapHeight, layers);
      !why.empty())
    throw std::runtime_error("tile map XML: a map of " + why);
  int index = 0;
  for (pugi::xml_node l : tileData.children("TileLayer")) {
    std::string where = fmt::format("TileLayer {0}", index++);
    auto layer = std::make_shared<TileMapSerializeData::TileLayer>();
    for (pugi::xml_node e : r.Child(l, "Tiles", where).children("int"))
      layer->Tiles.push_back(XmlReader::Int(e, where + " Tiles"));
    layer->Visible = XmlReader::Bool(r.Child(l, "Visible", where), where + " Visible");
    // Optional, as is SortingLayer below; absence is kept as "no value" instead of an empty
    // string.
    if (pugi::xml_node n = l.child("Name"))
      layer->Name = XmlReader::Text(n);
    else
      layer->Name.reset();
    std::string type = XmlReader::Text(r.Child(l, "LayerType", where));
    if (!ParseLayerType(type.c_str(), &layer->LayerType))
      throw std::runtime_error(fmt::format("tile map XML: {0} has an unknown LayerType '{1}'", where, type));
    if (pugi::xml_node n = l.child("SortingLayer"))
      layer->SortingLayer = XmlReader::Text(n);
    else
      layer->SortingLayer.reset();
    layer->SortingOrder = XmlReader::Int(r.Child(l, "SortingOrder", where), where + " SortingOrder");
    layer->Depth = XmlReader::Float(r.Child(l, "Depth", where), where + " Depth");
    record->TileData->push_back(std::move(layer));
  }
  return record;
}

// The record in text of that encoding; none for empty text.
std::unique_ptr<TileMapSerializeData> Parse(std::string_view text, pugi::xml_encoding encoding) {
  if (text.empty()) return nullptr;
  pugi::xml_document doc;
  pugi::xml_parse_result parsed = doc.load_buffer(text.data(), text.size(), pugi::parse_default, encoding);
  if (!parsed)
    throw std::runtime_error(fmt::format("tile map XML: {0} at offset {1}", parsed.description(), parsed.offset));
  return FromDocument(doc);
}

}  // namespace

std::unique_ptr<TileMapSerializeData> TileMapSerializeData::LoadFromXmlString(const std::string& xml) {
  // The in-memory form is UTF-8 text whatever its declaration names.
  return Parse(xml, pugi::encoding_utf8);
}

// Throws when the text can't be re-read or the file can't be written.
void TileMapSerializeData::SaveToFile(const std::string& path) const {
  // The file holds what its declaration names: UTF-16 (little-endian, with a
  // byte order mark).
  pugi::xml_document doc;
  std::string xml = GetXmlString();
  // parse_declaration is needed because the default parse drops the declaration, and the file
  // would lose the one from GetXmlString.
  if (!doc.load_buffer(xml.data(), xml.size(), pugi::parse_default | pugi::parse_declaration, pugi::encoding_utf8))
    throw std::runtime_error("tile map XML: cannot re-read its own text");
  struct Writer : pugi::xml_writer {
    // Holds raw UTF-16 bytes, not readable text; the string serves only as a byte buffer.
    std::string out;
    void write(const void* data, size_t size) override { out.append(static_cast<const char*>(data), size); }
  } writer;
  doc.save(writer, "", pugi::format_raw | pugi::format_write_bom, pugi::encoding_utf16_le);
  std::string error;
  if (!engine::fs::WriteFileAtomic(path, writer.out, &error))
    throw std::runtime_error(fmt::format("tile map XML: cannot write {0}: {1}", path, error));
}

std::unique_ptr<TileMapSerializeData> TileMapSerializeData::LoadFromXmlBytes(std::string_view bytes) {
  // The byte order mark tells UTF-16 of either order from UTF-8; a UTF-8 text
  // may still name "utf-16" in its declaration, as GetXmlString's does.
  return Parse(bytes, pugi::encoding_auto);
}

// Null means the file could not be read or was empty; content that is present but malformed throws
// instead.
std::unique_ptr<TileMapSerializeData> TileMapSerializeData::LoadFromFile(const std::string& path) {
  std::optional<std::string> bytes = engine::fs::ReadFile(path);
  if (!bytes) return nullptr;
  return LoadFromXmlBytes(*bytes);
}

}  // namespace TileWorld
