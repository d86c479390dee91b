#pragma once
// MapData: the mine field's size and the persistence of its cells' statuses
// in the local data store. The statuses live in the store file filePath under
// the key "data" as compact JSON text of one object: "-1" is the refresh stamp
// (the fresh value the statuses belong to), then one member per Walked cell,
// its decimal id with the value 1, in build order: {"-1":3,"0":1,"1":1}.
// Stand and Around are never stored.
//
// Stored text that is not a JSON object (not JSON, an array, a number) is
// logged, and the fill or save that met it writes nothing and answers false:
// whatever the player's store holds stays for someone to read. A stamp or cell
// value that is not a 32-bit integer is logged and that member ignored.
// Nothing here throws.

#include "game/mine/HexMap.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>

namespace Mine {

class MapData {
 public:
  static constexpr int32_t kRows = 95;
  static constexpr int32_t kColumns = 121;

  // A MapData for filePath of the one size the game uses, 95 x 121, and map
  // built with that size.
  static MapData Build(const std::string& filePath, HexMap& map);

  // Loads the statuses for the refresh fresh. When the stored object has no
  // stamp or the stamp equals fresh, every cell named in it takes its stored
  // status and nothing is written; otherwise (stored JSON null, unreadable
  // data, another stamp) every cell becomes Untapped and {"-1":fresh} is saved.
  // False, with nothing changed or written, when the stored data is unreadable.
  bool FillNodesStatus(HexMap& map, int32_t fresh);
  // Saves the stored stamp (when there is one) and the Walked cells. False,
  // with nothing written, when the stored data is unreadable.
  bool SaveNodesStatus(const HexMap& map);
  // The stored text parsed; "" reads as an empty object, unreadable data
  // (logged) as JSON null. Remembered in fileData. The argument is not used:
  // the object's own filePath is.
  nlohmann::json GetFileData(const std::string& _filePath = {});
  // Stores content under "data" and saves the file, releasing it from memory.
  void SaveFileData(const std::string& _filePath, const std::string& content);

  int32_t rows = 0;
  int32_t columns = 0;
  std::string filePath;
  nlohmann::json fileData;

 private:
  // The stored text parsed into *out; false (logged) when it is not JSON or
  // not a JSON object or null.
  bool ReadStored(nlohmann::json* out);
  // The stored stamp of data; nothing when absent or not an integer (logged).
  std::optional<int32_t> StoredStamp(const nlohmann::json& data, const char* operation) const;
};

}  // namespace Mine
