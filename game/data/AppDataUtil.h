#pragma once
// The local data store: small named files of string-keyed values on the device.
//
// Root: the persistent data directory + "/AppData/" on Android and iOS; other
// platforms have no root, and every access that needs the disk fails with its
// log line. A file name is relative to the root and may contain "/"; the empty
// name stands for the default file "appDefault". Names that are absolute or
// step out of the root with ".." are refused the same way as unreadable files.
//
// Each file holds one Dictionary<string, object> in the binary object stream
// format (engine/nrbf). A file is read once into memory (`Handles`), changed
// there, and written only by SaveData. Values: Int32, Single, String, and
// typed dictionaries (the retarget list is a Dictionary<string, bool>).
//
// One bound for both directions: the reader's limits (kLimits). A save whose
// stream the store could not read back (some 170,000 entries, or 64 MiB of
// text) fails with its log line and leaves the file on disk as it was.
//
// No operation throws: failures write one error line to the log and return the
// fallback. Main thread only.
//
// Script-facing members (bound under the same names, argument types are plain
// strings, numbers and bools): GetInt, GetFloat, GetString, SetInt, SetFloat,
// SetString, SaveData, DeleteData, InitFile, DeleteFile, ClearFiles. An absent
// script argument for a name binds as "".
//
// Native dictionaries:
//   auto downloads = AppDataUtil::GetDic<std::string, bool>("retarget", "downloads");
//   if (!downloads.Contains(name)) downloads.Set(name, true);
//   AppDataUtil::SetDic("retarget", "downloads", downloads);
//   AppDataUtil::SaveData("retarget", false);
// GetDic returns a copy in stored order (engine::nrbf::OrderedDictionary: Find,
// Contains, Set, Remove, iteration as pairs); it is an empty dictionary when the
// key is absent or holds another type, and nothing is stored until SetDic.
// SetDic takes any map-like range with key_type and mapped_type (std::map,
// std::unordered_map, OrderedDictionary) of bool, integers, float, double or
// std::string, and stores it as Dictionary<K, V> in the range's order.

#include "engine/nrbf/OrderedDictionary.h"
#include "engine/nrbf/Reader.h"
#include "engine/nrbf/Value.h"
#include "engine/nrbf/ValueTraits.h"

#include <cstdint>
#include <string>

class AppDataUtil {
 public:
  static constexpr const char* kDefaultFile = "appDefault";
  // What a file may hold, read or written.
  static constexpr engine::nrbf::ReadLimits kLimits{};

  // The integer stored under key; 0 when the file cannot be read, the key is
  // absent or the value is not an integer.
  static int32_t GetInt(const std::string& path, const std::string& key);
  // The float under key; 0 likewise.
  static float GetFloat(const std::string& path, const std::string& key);
  // The string under key; "" likewise.
  static std::string GetString(const std::string& path, const std::string& key);

  // Store the value under key in memory, replacing a value of any type.
  static void SetInt(const std::string& path, const std::string& key, int32_t value);
  static void SetFloat(const std::string& path, const std::string& key, float value);
  static void SetString(const std::string& path, const std::string& key, const std::string& value);

  // Writes the file from memory (atomically: a temporary file beside it is
  // renamed over it). With release, and only when writing succeeded, the
  // in-memory dictionary is forgotten so the next access reads the disk. A file
  // never loaded is not written.
  static void SaveData(const std::string& path, bool release);
  // Removes key from memory; nothing is written.
  static void DeleteData(const std::string& path, const std::string& key);
  // Loads the file into memory, creating an empty one when it is missing.
  static void InitFile(const std::string& path);
  // Forgets the in-memory dictionary and deletes the file.
  static void DeleteFile(const std::string& path);
  // Forgets and deletes every file; without force, files whose own name starts
  // with "_" stay on disk and entries whose whole name starts with "_" stay in
  // memory. Directories stay.
  static void ClearFiles(bool force);

  template <class K, class V>
  static engine::nrbf::OrderedDictionary<K, V> GetDic(const std::string& path, const std::string& key) {
    if (const engine::nrbf::Value* v = Find(path, key)) {
      if (const auto* d = v->AsDictionary()) {
        if (auto typed = engine::nrbf::FromDictionaryValue<K, V>(*d)) return std::move(*typed);
      }
    }
    return {};
  }
  template <class Map>
  static void SetDic(const std::string& path, const std::string& key, const Map& value) {
    Store(path, key, engine::nrbf::Value(engine::nrbf::ToDictionaryValue(value)));
  }

  // The root directory, ending with "/"; "" on platforms without one.
  static std::string RootPath();
  // Whether the file's dictionary is in memory.
  static bool IsLoaded(const std::string& path);
  // Forgets every in-memory dictionary without writing, as the end of the
  // process does.
  static void ForgetAll();

 private:
  // The stored value under key after a successful load (null when absent);
  // logs the get line for a file that does not hold a Dictionary<string, object>.
  static const engine::nrbf::Value* Find(const std::string& path, const std::string& key);
  static void Store(const std::string& path, const std::string& key, engine::nrbf::Value value);
};
