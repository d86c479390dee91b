/*
 * Persists the mine field's cell statuses as one JSON object stored under filePath, with decimal
 * cell ids as keys beside a refresh stamp. Build fixes the path and creates the cells;
 * FillNodesStatus then applies the stored statuses to them, and SaveNodesStatus writes the walked
 * ones back. Both start with ReadStored and give up when the text is unreadable, leaving it as it
 * was.
 */
#include "game/mine/MapData.h"

#include "engine/core/Log.h"
#include "game/data/AppDataUtil.h"

#include <limits>

namespace Mine {
namespace {

constexpr const char* kKey = "data";
constexpr const char* kStamp = "-1";

// The 32-bit integer in v, or nothing for any other value.
std::optional<int32_t> AsInt32(const nlohmann::json& v) {
  if (v.is_number_integer()) {
    if (v.is_number_unsigned()) {
      // Unsigned values are compared as uint64_t because a huge one would turn negative as
      // int64_t. 2147483648 therefore yields nothing, and so does 1.0, which is not stored as an
      // integer.
      auto u = v.get<uint64_t>();
      if (u <= static_cast<uint64_t>(std::numeric_limits<int32_t>::max())) return static_cast<int32_t>(u);
      return std::nullopt;
    }
    auto i = v.get<int64_t>();
    if (i >= std::numeric_limits<int32_t>::min() && i <= std::numeric_limits<int32_t>::max())
      return static_cast<int32_t>(i);
  }
  return std::nullopt;
}

bool IsBlank(const std::string& text) { return text.find_first_not_of(" \t\r\n") == std::string::npos; }

}  // namespace

MapData MapData::Build(const std::string& filePath, HexMap& map) {
  MapData data;
  data.filePath = filePath;
  data.rows = kRows;
  data.columns = kColumns;
  map.BuildMap(data.rows, data.columns, filePath);
  return data;
}

// Blank text counts as an empty object, so a field never saved before is readable. On failure both
// fileData and the output become null.
bool MapData::ReadStored(nlohmann::json* out) {
  std::string text = AppDataUtil::GetString(filePath, kKey);
  nlohmann::json parsed =
      IsBlank(text) ? nlohmann::json::object() : nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
  // A failed parse reads as discarded, which is neither an object nor null.
  bool readable = parsed.is_object() || parsed.is_null();
  if (!readable) {
    engine::Log::Error("MapData.GetFileData failed, stored data is not a JSON object, path:" + filePath);
    parsed = nullptr;
  }
  // Copied before the move below, which empties parsed.
  fileData = parsed;
  *out = std::move(parsed);
  return readable;
}

nlohmann::json MapData::GetFileData(const std::string&) {
  nlohmann::json parsed;
  ReadStored(&parsed);
  return parsed;
}

// The path argument is ignored; the member filePath decides where the text goes.
void MapData::SaveFileData(const std::string&, const std::string& content) {
  AppDataUtil::SetString(filePath, kKey, content);
  AppDataUtil::SaveData(filePath, true);
}

std::optional<int32_t> MapData::StoredStamp(const nlohmann::json& data, const char* operation) const {
  if (!data.is_object()) return std::nullopt;
  auto it = data.find(kStamp);
  if (it == data.end()) return std::nullopt;
  if (auto stamp = AsInt32(*it)) return stamp;
  engine::Log::Error(std::string("MapData.") + operation + " failed, stamp is not an integer: " + it->dump() +
                     ", path:" + filePath);
  return std::nullopt;
}

// With {"-1":7,"2003":1} stored, fresh 7 gives cell 2003 (q 3, r 2) status 1, while fresh 8 resets
// every cell and stores {"-1":8}.
bool MapData::FillNodesStatus(HexMap& map, int32_t fresh) {
  nlohmann::json data;
  if (!ReadStored(&data)) return false;
  // Kept when the statuses belong to this refresh or name none (no stamp, or
  // one that is not an integer).
  bool keep = data.is_object() && StoredStamp(data, "FillNodesStatus").value_or(fresh) == fresh;
  if (!keep) {
    for (HexNode& node : map.Nodes()) node.MakeUntapped();
    SaveFileData(filePath, "{\"-1\":" + std::to_string(fresh) + "}");
    return true;
  }
  if (data.empty()) return true;
  for (HexNode& node : map.Nodes()) {
    auto it = data.find(std::to_string(node.id));
    // A cell without an entry keeps its current status.
    if (it == data.end()) continue;
    if (auto status = AsInt32(*it)) {
      node.SetNodeStatus(*status);
    } else {
      engine::Log::Error("MapData.FillNodesStatus failed, status is not an integer, id:" + std::to_string(node.id) +
                         ",status:" + it->dump());
    }
  }
  return true;
}

bool MapData::SaveNodesStatus(const HexMap& map) {
  nlohmann::json stored;
  if (!ReadStored(&stored)) return false;
  // -1 means no stamp here, so the rewritten object then carries none.
  int32_t stamp = StoredStamp(stored, "SaveNodesStatus").value_or(-1);
  std::string text = "{";
  if (stamp != -1) text += "\"-1\":" + std::to_string(stamp);
  for (const HexNode& node : map.Nodes()) {
    if (node.status != NodeStatus::Walked) continue;
    // Anything beyond the opening brace needs a comma first, whether stamp or cell: stamp 7 with
    // cells 5 and 2003 walked gives {"-1":7,"5":1,"2003":1}.
    if (text.size() > 1) text += ',';
    text += '"';
    text += std::to_string(node.id);
    text += "\":1";
  }
  text += '}';
  SaveFileData(filePath, text);
  return true;
}

}  // namespace Mine
