#pragma once
// Random access to the entries of a zip archive (the application package):
// opened once per path, entries located by name. Safe to use from any thread.

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct zip;

namespace engine {

class PackageArchive {
 public:
  // The archive at path, shared with earlier openers; null when it is not a
  // readable zip file.
  static std::shared_ptr<PackageArchive> Open(const std::string& path);
  // Forgets the cached archives (tests replace package files on disk).
  static void CloseAll();

  ~PackageArchive();

  const std::string& path() const { return path_; }
  bool Contains(std::string_view entry) const;
  std::optional<std::string> Read(std::string_view entry) const;
  // Uncompressed size, or -1 when absent.
  int64_t Size(std::string_view entry) const;
  // Entry names that start with prefix.
  std::vector<std::string> List(std::string_view prefix) const;

 private:
  PackageArchive(std::string path, zip* archive) : path_(std::move(path)), zip_(archive) {}
  std::string path_;
  zip* zip_;
  mutable std::mutex mutex_;
};

// Splits "archive!/entry" into its two halves; false for a plain path.
bool SplitArchivePath(std::string_view path, std::string* archive, std::string* entry);

}  // namespace engine
