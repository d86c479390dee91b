/*
 * Keeps string-keyed dictionaries in one in-memory map, an entry per file name, and moves them to
 * and from disk. Getters, setters and DeleteData go through LoadDictionary to Load, which
 * normalises the name and returns the entry in memory, or else reads the file, creating an empty
 * one when there is none. Changes stay in the map until SaveData writes them, so an entry dropped
 * by DeleteFile, ClearFiles or ForgetAll loses its unsaved ones. The map is shared without a lock,
 * so calls must stay on one thread.
 */
#include "game/data/AppDataUtil.h"

#include "engine/core/Application.h"
#include "engine/core/Engine.h"
#include "engine/core/FileUtil.h"
#include "engine/core/Log.h"
#include "engine/nrbf/Reader.h"
#include "engine/nrbf/Writer.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string_view>
#include <unordered_map>

using engine::Log;
using engine::nrbf::DictionaryValue;
using engine::nrbf::Value;
namespace stdfs = std::filesystem;

namespace {

// An unordered_map keeps its elements in place when others are added, so a pointer from Load stays
// good until its own entry is erased.
std::unordered_map<std::string, Value>& Handles() {
  static std::unordered_map<std::string, Value> handles;
  return handles;
}

// The one name of a file however the caller spelled it: "sub//f" and "./g"
// are "sub/f" and "g", so each file has one in-memory dictionary. Absolute
// names stay as they are (and are refused later).
std::string NameOf(const std::string& path) {
  if (path.empty()) return AppDataUtil::kDefaultFile;
  if (path.front() == '/') return path;
  std::string name;
  size_t start = 0;
  // For "a//./b/" the parts are "a", "", ".", "b" and ""; the empty ones and "." are dropped,
  // which leaves "a/b". A ".." is kept, for IsSafeName to refuse.
  while (start <= path.size()) {
    size_t end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    std::string_view part(path.data() + start, end - start);
    if (!part.empty() && part != ".") {
      if (!name.empty()) name += '/';
      name += part;
    }
    start = end + 1;
  }
  // A path without a real part, such as "./", comes back unchanged; Load then finds that it names
  // a directory and fails.
  return name.empty() ? path : name;
}

// A name stays below the root: relative, without ".." steps.
bool IsSafeName(const std::string& name) {
  // A NUL is refused because it would cut the name short once it is passed on as a C string.
  if (name.empty() || name.front() == '/' || name.find('\0') != std::string::npos) return false;
  size_t start = 0;
  while (start <= name.size()) {
    size_t end = name.find('/', start);
    if (end == std::string::npos) end = name.size();
    // Whole parts are compared, so "a/../b" is refused while "a..b" passes.
    if (name.compare(start, end - start, "..") == 0) return false;
    start = end + 1;
  }
  return true;
}

// A file that cannot be opened gives nullopt, not an empty string, because Load takes empty
// content for a new dictionary.
std::optional<std::string> ReadPlainFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return std::nullopt;
  return data;
}

// The file's value in memory, read from disk when absent. Null after logging
// "LoadData failed" when it cannot be read.
Value* Load(const std::string& path) {
  std::string name = NameOf(path);
  auto& handles = Handles();
  // A hit returns before the disk is touched, so later changes to the file itself go unseen while
  // the entry lives.
  if (auto it = handles.find(name); it != handles.end()) return &it->second;
  auto fail = [](const std::string& why) -> Value* {
    Log::Error("LoadData failed\n" + why);
    return nullptr;
  };
  std::string root = AppDataUtil::RootPath();
  if (root.empty()) return fail("no data directory on this platform");
  if (!IsSafeName(name)) return fail("invalid file name: " + name);
  std::string full = root + name;
  if (!engine::fs::CreateDirectories(engine::fs::DirectoryOf(full))) {
    return fail("cannot create the directory of " + full);
  }
  std::error_code ec;
  // Even a getter gets here, so reading from a missing file leaves a zero-byte one behind; zero
  // bytes stand for an empty dictionary below.
  if (!stdfs::exists(full, ec) && !engine::fs::WriteFile(full, "")) return fail("cannot create " + full);
  if (engine::fs::IsDirectory(full)) return fail(full + " is a directory");
  // Read as a plain file: a name is never an archive entry path here.
  std::optional<std::string> bytes = ReadPlainFile(full);
  if (!bytes) return fail("cannot read " + full);
  Value value;
  if (bytes->empty()) {
    value = Value(DictionaryValue::Make());
  } else {
    try {
      value = engine::nrbf::Reader::Read(*bytes, AppDataUtil::kLimits);
    } catch (const engine::nrbf::FormatError& e) {
      return fail(e.what());
    }
  }
  // Failures returned earlier, so nothing is remembered about them and the next access tries the
  // disk again.
  return &handles.emplace(name, std::move(value)).first->second;
}

// The file's Dictionary<string, object>, or null after logging
// operation + " Exception, invalid data format, path:" + path when it holds
// something else.
DictionaryValue* LoadDictionary(const std::string& path, const char* operation) {
  Value* value = Load(path);
  if (!value) return nullptr;
  DictionaryValue* dict = value->AsMutableDictionary();
  // Load keeps any value the reader accepts, so one of another shape stays in memory and is
  // refused again on each access until its entry is dropped.
  if (!dict || !dict->Is("System.String", "System.Object")) {
    Log::Error(std::string(operation) + " Exception, invalid data format, path:" + path);
    return nullptr;
  }
  return dict;
}

}  // namespace

// Empty without a running engine too; callers must test for that before joining a name to it.
std::string AppDataUtil::RootPath() {
  engine::Engine* current = engine::Engine::TryCurrent();
  if (!current) return {};
  auto platform = engine::Application::platform();
  if (platform != engine::RuntimePlatform::Android && platform != engine::RuntimePlatform::Ios) return {};
  return engine::Application::persistentDataPath() + "/AppData/";
}

// The result points into the map's entry, so the getters copy from it at once. A failed load and
// an absent key both give null.
const Value* AppDataUtil::Find(const std::string& path, const std::string& key) {
  const DictionaryValue* dict = LoadDictionary(path, "GetData");
  return dict ? dict->entries.Find(Value(key)) : nullptr;
}

void AppDataUtil::Store(const std::string& path, const std::string& key, Value value) {
  // When the load fails the value is dropped; the log line is the only sign of it.
  if (DictionaryValue* dict = LoadDictionary(path, "SetData")) dict->entries.Set(Value(key), std::move(value));
}

int32_t AppDataUtil::GetInt(const std::string& path, const std::string& key) {
  const Value* v = Find(path, key);
  // The type must match, with no conversion: after SetFloat stores 2.5, GetInt gives 0 for that
  // key.
  const int32_t* i = v ? v->As<int32_t>() : nullptr;
  return i ? *i : 0;
}

float AppDataUtil::GetFloat(const std::string& path, const std::string& key) {
  const Value* v = Find(path, key);
  const float* f = v ? v->As<float>() : nullptr;
  return f ? *f : 0.0f;
}

std::string AppDataUtil::GetString(const std::string& path, const std::string& key) {
  const Value* v = Find(path, key);
  const std::string* s = v ? v->AsString() : nullptr;
  return s ? *s : std::string();
}

void AppDataUtil::SetInt(const std::string& path, const std::string& key, int32_t value) {
  Store(path, key, Value(value));
}

void AppDataUtil::SetFloat(const std::string& path, const std::string& key, float value) {
  Store(path, key, Value(value));
}

void AppDataUtil::SetString(const std::string& path, const std::string& key, const std::string& value) {
  Store(path, key, Value(value));
}

void AppDataUtil::SaveData(const std::string& path, bool release) {
  std::string name = NameOf(path);
  auto& handles = Handles();
  // Looks in the map directly instead of calling Load, so saving a file that was never loaded
  // neither reads nor creates it.
  auto it = handles.find(name);
  if (it == handles.end()) return;
  std::string root = RootPath();
  auto fail = [&](const std::string& why) { Log::Error(root + name + " SaveData failed\n" + why); };
  if (root.empty()) return fail("no data directory on this platform");
  std::string full = root + name;
  // Done again although Load did it, since the directory may have been removed in the meantime.
  if (!engine::fs::CreateDirectories(engine::fs::DirectoryOf(full))) {
    return fail("cannot create the directory of " + full);
  }
  std::string bytes;
  try {
    bytes = engine::nrbf::Writer::Write(it->second);
  } catch (const engine::nrbf::FormatError& e) {
    return fail(e.what());
  }
  // The reader itself decides what it accepts: a stream it would refuse is
  // never written, so the file on disk stays one the next start can read.
  try {
    engine::nrbf::Reader::Read(bytes, kLimits);
  } catch (const engine::nrbf::FormatError& e) {
    return fail(std::string("the data is more than the store can read back (") + e.what() +
                "); the file on disk is unchanged");
  }
  // A temporary file renamed over the old one: a crash during the save leaves
  // the old file or the new one, and the new file is exactly the new stream.
  std::string error;
  if (!engine::fs::WriteFileAtomic(full, bytes, &error)) return fail(error);
  // Each failure has returned by now, so unsaved changes stay in memory for another try.
  if (release) handles.erase(it);
}

void AppDataUtil::DeleteData(const std::string& path, const std::string& key) {
  if (DictionaryValue* dict = LoadDictionary(path, "DeleteData")) dict->entries.Remove(Value(key));
}

// For a file already in memory this does nothing, so its unsaved changes survive.
void AppDataUtil::InitFile(const std::string& path) { Load(path); }

void AppDataUtil::DeleteFile(const std::string& path) {
  // The path is checked as the caller gave it, before NameOf could turn an empty one into the
  // default file's name; that file must be named outright to be deleted.
  if (path.empty() || !IsSafeName(path)) {
    Log::Error("DeleteFile failed, path:" + path);
    return;
  }
  std::string name = NameOf(path);
  // Comes before the root check, so memory is cleared even where there is no disk to delete from.
  Handles().erase(name);
  std::string root = RootPath();
  if (root.empty()) return;
  std::string full = root + name;
  std::error_code ec;
  // Looks at a link itself, not at what it points to, so a link is removed and its target stays. A
  // missing file or a directory is passed over without a log line.
  auto status = stdfs::symlink_status(full, ec);
  if (stdfs::exists(status) && !stdfs::is_directory(status) && !stdfs::remove(full, ec)) {
    Log::Error("DeleteFile failed, path:" + path);
  }
}

void AppDataUtil::ClearFiles(bool force) {
  std::string root = RootPath();
  // Returning here leaves the in-memory entries alone as well.
  if (root.empty() || !engine::fs::IsDirectory(root)) {
    Log::Error("ClearFiles Exception, root path is not exist");
    return;
  }
  auto& handles = Handles();
  for (auto it = handles.begin(); it != handles.end();) {
    // Tests the whole name, while the disk loop tests the last part. Without force, "cfg/_a"
    // leaves memory but its file stays, and "_cfg/a" stays in memory while its file is deleted.
    if (force || !it->first.starts_with("_"))
      it = handles.erase(it);
    else
      ++it;
  }
  std::error_code ec;
  // Paths are collected first, because removing files during the walk could disturb the iteration.
  std::vector<stdfs::path> doomed;
  for (auto it = stdfs::recursive_directory_iterator(root, ec); !ec && it != stdfs::recursive_directory_iterator();
       it.increment(ec)) {
    if (it->is_directory(ec)) continue;
    if (force || !it->path().filename().string().starts_with("_")) doomed.push_back(it->path());
  }
  for (const auto& p : doomed) stdfs::remove(p, ec);
}

// Goes through NameOf, so an empty path asks about the default file; nothing is loaded.
bool AppDataUtil::IsLoaded(const std::string& path) { return Handles().count(NameOf(path)) != 0; }

void AppDataUtil::ForgetAll() { Handles().clear(); }
