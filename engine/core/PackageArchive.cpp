/*
 * Reads zip entries through libzip and keeps opened archives in a process-wide map keyed by path.
 * One mutex guards that map; each archive has another that serialises use of its zip handle, since
 * libzip does not lock it.
 */
#include "engine/core/PackageArchive.h"

#include <zip.h>

#include <map>

namespace engine {
namespace {
std::mutex g_cacheMutex;
std::map<std::string, std::shared_ptr<PackageArchive>>& Cache() {
  static std::map<std::string, std::shared_ptr<PackageArchive>> cache;
  return cache;
}
}  // namespace

std::shared_ptr<PackageArchive> PackageArchive::Open(const std::string& path) {
  // Held during the open as well, so two threads cannot both open the same path.
  std::lock_guard lock(g_cacheMutex);
  auto& cache = Cache();
  if (auto it = cache.find(path); it != cache.end()) return it->second;
  int error = 0;
  zip* archive = zip_open(path.c_str(), ZIP_RDONLY, &error);
  // Failures are not cached, so a later call tries again.
  if (!archive) return nullptr;
  // The constructor is private, so std::make_shared cannot reach it.
  std::shared_ptr<PackageArchive> opened(new PackageArchive(path, archive));
  cache[path] = opened;
  return opened;
}

void PackageArchive::CloseAll() {
  std::lock_guard lock(g_cacheMutex);
  // Drops only the cache's references; an archive held elsewhere stays open until its last holder
  // lets go.
  Cache().clear();
}

PackageArchive::~PackageArchive() {
  if (zip_) zip_discard(zip_);
}

bool PackageArchive::Contains(std::string_view entry) const {
  std::lock_guard lock(mutex_);
  return zip_name_locate(zip_, std::string(entry).c_str(), 0) >= 0;
}

int64_t PackageArchive::Size(std::string_view entry) const {
  std::lock_guard lock(mutex_);
  zip_stat_t st;
  // libzip flags which fields it filled in, so size is read only when marked valid.
  if (zip_stat(zip_, std::string(entry).c_str(), 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE)) return -1;
  return static_cast<int64_t>(st.size);
}

std::optional<std::string> PackageArchive::Read(std::string_view entry) const {
  std::lock_guard lock(mutex_);
  std::string name(entry);
  zip_stat_t st;
  if (zip_stat(zip_, name.c_str(), 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE)) return std::nullopt;
  zip_file_t* file = zip_fopen(zip_, name.c_str(), 0);
  if (!file) return std::nullopt;
  std::string data(static_cast<size_t>(st.size), '\0');
  // An empty entry skips the read and returns an empty string, unlike the nullopt for an absent
  // one.
  zip_int64_t got = data.empty() ? 0 : zip_fread(file, data.data(), data.size());
  zip_fclose(file);
  // A short read counts as failure, so truncated data is not returned.
  if (got < 0 || static_cast<size_t>(got) != data.size()) return std::nullopt;
  return data;
}

std::vector<std::string> PackageArchive::List(std::string_view prefix) const {
  std::lock_guard lock(mutex_);
  std::vector<std::string> names;
  zip_int64_t n = zip_get_num_entries(zip_, 0);
  for (zip_int64_t i = 0; i < n; ++i) {
    const char* name = zip_get_name(zip_, static_cast<zip_uint64_t>(i), 0);
    // An empty prefix matches every name.
    if (name && std::string_view(name).substr(0, prefix.size()) == prefix) names.emplace_back(name);
  }
  return names;
}

bool SplitArchivePath(std::string_view path, std::string* archive, std::string* entry) {
  size_t bang = path.find("!/");
  // The first "!/" splits: "base.zip!/a/b.txt" gives "base.zip" and "a/b.txt". On false the
  // outputs stay untouched; either pointer may be null.
  if (bang == std::string_view::npos) return false;
  if (archive) *archive = std::string(path.substr(0, bang));
  if (entry) *entry = std::string(path.substr(bang + 2));
  return true;
}

}  // namespace engine
