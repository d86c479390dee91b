#pragma once
// Text and file helpers of the update pipeline: the resource list format
// (header line, then "name|md5|size" lines), checks on names that come from a
// list, and writes that never leave half a file under a final name.

#include "engine/core/FileUtil.h"
#include "engine/web/FileDownload.h"
#include "game/update/DownloadFile.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace LuaFramework {

// Entries by name in list order.
class FileTable {
 public:
  // Adds or replaces the entry of that name (a replaced one keeps its place).
  void Set(DownloadFile file);
  const DownloadFile* Find(const std::string& name) const;
  const std::vector<DownloadFile>& entries() const { return entries_; }
  size_t size() const { return entries_.size(); }

 private:
  std::vector<DownloadFile> entries_;
  std::unordered_map<std::string, size_t> index_;
};

class UpdateFiles {
 public:
  // Splits on sep; n separators give n + 1 parts.
  static std::vector<std::string_view> Split(std::string_view text, char sep);
  // The lines of a text file as a line reader gives them: split on "\n", a
  // "\r" before it dropped, no empty last line for a final line feed.
  static std::vector<std::string_view> ReadLines(std::string_view text);
  // A whole decimal 64-bit integer (sign allowed, nothing around it).
  static std::optional<int64_t> ParseInt64(std::string_view text);

  // Whether a relative name from a list may be written below root: not empty,
  // not absolute, no "." or ".." segment, no backslash or NUL, not a download's
  // temporary name (kTempSuffix), not inside the update's staging folder nor
  // the data store's folder when that
  // lies below root, and resolving inside root also where part of the path
  // already exists (links).
  static bool IsSafeName(std::string_view name, const std::string& root);

  // The lines after the header, parsed for the remote update: each trimmed,
  // empty ones and those starting with skipPrefix skipped; a line needs a safe
  // name and an integer third field, and the sizes must sum within 64 bits.
  // On a bad line: nothing, with *badLine set.
  static std::optional<FileTable> ParseEntries(std::string_view text, std::string_view skipPrefix,
                                               const std::string& root, std::string* badLine);

  // "Lua64/" in a 64-bit process, "Lua32/" in a 32-bit one, and the other.
  static std::string ScriptDir();
  static std::string OtherScriptDir();
  // Files the asset loader reads from the data directory once they are there.
  static bool IsRetargeted(std::string_view name, bool dotted);

  static bool EqualNoCase(std::string_view a, std::string_view b);
  static bool EndsWithNoCase(std::string_view text, std::string_view suffix);

  // A download's temporary name ends with this.
  static constexpr std::string_view kTempSuffix = engine::FileDownload::kTempSuffix;
  // Writes the file through a temporary file renamed over path
  // (engine::fs::WriteFileAtomic). False with *error.
  static bool WriteReplacing(const std::string& path, std::string_view bytes, std::string* error = nullptr,
                             engine::fs::Durability durability = engine::fs::Durability::Synced);

  // Percentages as the loading view shows them: two decimals, at least one
  // integer digit.
  static std::string Percent(double value);
};

}  // namespace LuaFramework
