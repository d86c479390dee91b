/*
 * Turns the text of a resource list into a table of downloads and decides which of its names may
 * touch the disk. ParseEntries drives most of it: it splits the text, reads each size with
 * ParseInt64, asks IsSafeName about each name and stores what passes in a FileTable. The splitting
 * helpers return views into the caller's text, so that text must outlive them; FileTable holds
 * copies. The staging code uses the same split, number and suffix helpers for its journal and its
 * clean-up.
 */
#include "game/update/UpdateFiles.h"

#include "game/update/UpdateStaging.h"

#include "engine/core/Engine.h"
#include "engine/core/FileUtil.h"
#include "game/data/AppDataUtil.h"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <filesystem>

namespace LuaFramework {

namespace stdfs = std::filesystem;

// The index stores positions, not pointers, so growth of the vector leaves it valid. A pointer
// handed out by Find does not have that protection: the next Set may move the entries.
void FileTable::Set(DownloadFile file) {
  // emplace copies the name before the entry is moved away, and leaves an existing index untouched
  // when the name is known.
  auto [it, added] = index_.emplace(file.Name, entries_.size());
  if (added)
    entries_.push_back(std::move(file));
  else
    entries_[it->second] = std::move(file);
}

const DownloadFile* FileTable::Find(const std::string& name) const {
  auto it = index_.find(name);
  return it == index_.end() ? nullptr : &entries_[it->second];
}

// An empty text gives one empty part, so callers may use front() or [0] without a check. Empty
// parts are kept: "a||b" gives "a", "" and "b".
std::vector<std::string_view> UpdateFiles::Split(std::string_view text, char sep) {
  std::vector<std::string_view> parts;
  size_t start = 0;
  while (true) {
    size_t end = text.find(sep, start);
    if (end == std::string_view::npos) {
      parts.push_back(text.substr(start));
      return parts;
    }
    parts.push_back(text.substr(start, end - start));
    start = end + 1;
  }
}

std::vector<std::string_view> UpdateFiles::ReadLines(std::string_view text) {
  std::vector<std::string_view> lines;
  size_t start = 0;
  // Unlike Split, this gives no lines at all for an empty text. "a\r\nb\n" gives "a" and "b":
  // after the last line feed start equals the size and the loop ends.
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    start = end + 1;
  }
  return lines;
}

std::optional<int64_t> UpdateFiles::ParseInt64(std::string_view text) {
  // from_chars reads a leading minus but refuses a plus, so the plus is taken off first.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  int64_t value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The end check refuses trailing characters: "12x" stops at the x and gives nothing. An overflow
  // arrives through ec.
  if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

bool UpdateFiles::IsSafeName(std::string_view name, const std::string& root) {
  if (name.empty() || name.front() == '/' || name.find('\\') != std::string_view::npos ||
      name.find('\0') != std::string_view::npos)
    return false;
  std::vector<std::string_view> segments = Split(name, '/');
  for (std::string_view segment : segments) {
    if (segment == "." || segment == "..") return false;
    // "a//b" or a trailing "/" names no file.
    if (segment.empty()) return false;
  }
  // The client's own files: the temporary files of downloads, and the data
  // store's folder (its files and their temporary files). Compared without
  // case, as some devices' file systems do.
  if (EndsWithNoCase(segments.back(), kTempSuffix)) return false;
  if (EqualNoCase(segments.front(), UpdateStaging::kDirName)) return false;
  std::string store = AppDataUtil::RootPath();
  if (!store.empty() && engine::fs::StartsWith(store, root)) {
    // With root "/data/" and a store at "/data/store/", the rest is "store/" and its first part
    // "store" becomes the refused folder.
    std::string_view storeDir = Split(std::string_view(store).substr(root.size()), '/')[0];
    if (!storeDir.empty() && EqualNoCase(segments.front(), storeDir)) return false;
  }
  // Existing parts may be links that lead elsewhere: resolve what exists.
  // Lists check thousands of names against one root: resolve it once.
  static thread_local std::string cachedRoot;
  static thread_local stdfs::path cachedBase;
  std::error_code ec;
  if (root != cachedRoot) {
    cachedBase = stdfs::weakly_canonical(stdfs::path(root), ec);
    if (ec) return false;
    cachedRoot = root;
  }
  const stdfs::path& base = cachedBase;
  // weakly_canonical follows links in the part of the path that exists and only normalises the
  // rest, so a file not yet downloaded can be checked too.
  stdfs::path full = stdfs::weakly_canonical(stdfs::path(root) / stdfs::path(name), ec);
  if (ec) return false;
  // Compares whole path components, so "/data2/x" does not pass for a root of "/data". The second
  // condition refuses a name that resolves to the root itself.
  auto [b, f] = std::mismatch(base.begin(), base.end(), full.begin(), full.end());
  return b == base.end() && f != full.end();
}

bool UpdateFiles::EqualNoCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

bool UpdateFiles::EndsWithNoCase(std::string_view text, std::string_view suffix) {
  // The length test comes first because the subtraction would wrap around for a text shorter than
  // the suffix.
  return text.size() >= suffix.size() && EqualNoCase(text.substr(text.size() - suffix.size()), suffix);
}

std::optional<FileTable> UpdateFiles::ParseEntries(std::string_view text, std::string_view skipPrefix,
                                                   const std::string& root, std::string* badLine) {
  FileTable table;
  int64_t total = 0;
  std::vector<std::string_view> lines = Split(text, '\n');
  for (size_t i = 1; i < lines.size(); ++i) {
    std::string line = engine::fs::Trim(lines[i]);
    if (line.empty() || engine::fs::StartsWith(line, skipPrefix)) continue;
    std::vector<std::string_view> fields = Split(line, '|');
    std::optional<int64_t> size = fields.size() >= 3 ? ParseInt64(fields[2]) : std::nullopt;
    // Sizes must add up: the download's total is their sum.
    if (!size || *size < 0 || __builtin_add_overflow(total, *size, &total) || !IsSafeName(fields[0], root)) {
      if (badLine) *badLine = line;
      return std::nullopt;
    }
    table.Set(DownloadFile{std::string(fields[0]), std::string(fields[1]), *size});
  }
  return table;
}

std::string UpdateFiles::ScriptDir() {
  return engine::Engine::Current().device().settings().wordSize == 64 ? "Lua64/" : "Lua32/";
}

std::string UpdateFiles::OtherScriptDir() {
  return engine::Engine::Current().device().settings().wordSize == 64 ? "Lua32/" : "Lua64/";
}

// The two modes differ only for names that end in the letters without a dot: "datajson" is
// retargeted when dotted is true and not when it is false.
bool UpdateFiles::IsRetargeted(std::string_view name, bool dotted) {
  if (dotted) return !engine::fs::EndsWith(name, ".json") && !engine::fs::EndsWith(name, ".lua");
  return !engine::fs::EndsWith(name, "json") && !engine::fs::EndsWith(name, "lua");
}

bool UpdateFiles::WriteReplacing(const std::string& path, std::string_view bytes, std::string* error,
                                 engine::fs::Durability durability) {
  if (engine::fs::WriteFileAtomic(path, bytes, nullptr, durability)) return true;
  if (error) *error = "cannot write " + path;
  return false;
}

std::string UpdateFiles::Percent(double value) { return fmt::format("{:.2f}", value); }

}  // namespace LuaFramework
