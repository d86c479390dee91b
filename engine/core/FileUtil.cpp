/*
 * Reads, writes and removes files for the engine, reporting failure through return values. Reads
 * and existence checks first try to split the path into an archive and an entry, and fall back to
 * the file system. Atomic saves take a per-target lock, write a hidden temporary file beside the
 * target and rename it into place. The lock table is shared by the whole process.
 */
#include "engine/core/FileUtil.h"

#include "engine/core/PackageArchive.h"

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <set>
#include <string_view>

#include <unistd.h>

namespace engine::fs {
namespace stdfs = std::filesystem;

std::optional<std::string> ReadFile(const std::string& pathOrJarUrl) {
  constexpr std::string_view kJar = "jar:file://";
  // The prefix is optional: a URL and a bare archive path take the same route from here on.
  std::string path = StartsWith(pathOrJarUrl, kJar) ? pathOrJarUrl.substr(kJar.size()) : pathOrJarUrl;
  std::string archivePath, entry;
  if (SplitArchivePath(path, &archivePath, &entry)) {
    auto archive = PackageArchive::Open(archivePath);
    if (!archive) return std::nullopt;
    return archive->Read(entry);
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  // A directory opens, then its first read throws (EISDIR): unreadable, like any other failure.
  try {
    std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) return std::nullopt;
    return data;
  } catch (const std::ios_base::failure&) {
    return std::nullopt;
  }
}

bool Exists(const std::string& path) {
  std::string archivePath, entry;
  if (SplitArchivePath(path, &archivePath, &entry)) {
    auto archive = PackageArchive::Open(archivePath);
    return archive && archive->Contains(entry);
  }
  std::error_code ec;
  // The error_code overload returns false on failure instead of throwing.
  return stdfs::exists(path, ec);
}

bool IsDirectory(const std::string& path) {
  std::error_code ec;
  return stdfs::is_directory(path, ec);
}

// Truncates the target before writing, so a failed write loses the old content; WriteFileAtomic
// keeps it.
bool WriteFile(const std::string& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) return false;
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

namespace {

// Writers of one target take turns: they share its temporary file.
class TargetLocks {
 public:
  void Lock(const std::string& path) {
    std::unique_lock lock(mutex_);
    freed_.wait(lock, [&] { return busy_.count(path) == 0; });
    busy_.insert(path);
  }
  void Unlock(const std::string& path) {
    {
      std::lock_guard lock(mutex_);
      busy_.erase(path);
    }
    // Waiters for different paths share one condition variable, so all are woken and each checks
    // its own path again.
    freed_.notify_all();
  }
  // True the first time a target is written in this process.
  bool FirstWrite(const std::string& path) {
    std::lock_guard lock(mutex_);
    return swept_.insert(path).second;
  }

 private:
  std::mutex mutex_;
  std::condition_variable freed_;
  std::set<std::string> busy_;
  std::set<std::string> swept_;
};

TargetLocks& Locks() {
  static TargetLocks locks;
  return locks;
}

// Earlier builds named the temporary file "<name>.tmp" and up to six random
// digits; a save killed midway left it behind for good.
void RemoveOldTemporaries(const std::string& path) {
  std::string dir = DirectoryOf(path);
  // DirectoryOf gives "" for both "save.json" and "/save.json"; the leading slash tells the root
  // from the working directory.
  if (dir.empty()) dir = StartsWith(path, "/") ? "/" : ".";
  std::string prefix = FileNameOf(path) + ".tmp";
  std::error_code ec;
  for (auto it = stdfs::directory_iterator(dir, ec); !ec && it != stdfs::directory_iterator(); it.increment(ec)) {
    std::string name = it->path().filename().string();
    if (!StartsWith(name, prefix)) continue;
    std::string_view digits = std::string_view(name).substr(prefix.size());
    // For "save.json", "save.json.tmp4821" matches, while "save.json.tmp", "save.json.tmpl" and a
    // name with seven digits are left alone.
    bool numbered = !digits.empty() && digits.size() <= 6 &&
                    std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; });
    // Kept apart from ec, so one file that cannot be removed does not end the loop.
    std::error_code kindError;
    if (numbered && it->is_regular_file(kindError)) stdfs::remove(it->path(), kindError);
  }
}

}  // namespace

// "/a/save.json" gives "/a/.save.json.tmp". Staying in the target's folder lets the final rename
// replace a name rather than move data between file systems.
std::string TemporaryPathFor(const std::string& path) {
  std::string dir = DirectoryOf(path);
  std::string hidden = "." + FileNameOf(path) + ".tmp";
  return dir.empty() && path.find('/') == std::string::npos ? hidden : dir + "/" + hidden;
}

bool WriteFileAtomic(const std::string& path, std::string_view bytes, std::string* error, Durability durability) {
  auto fail = [&](const std::string& why) {
    if (error) *error = why;
    return false;
  };
  TargetLocks& locks = Locks();
  locks.Lock(path);
  // Releases the target on every return path below, failures included.
  struct Unlock {
    TargetLocks& locks;
    const std::string& path;
    ~Unlock() { locks.Unlock(path); }
  } unlock{locks, path};
  // Runs under the target's lock, so no other writer here is busy with this target during the
  // sweep.
  if (locks.FirstWrite(path)) RemoveOldTemporaries(path);

  // One fixed name per target: a save killed midway leaves at most this file,
  // and the next save overwrites it.
  std::string temp = TemporaryPathFor(path);
  std::FILE* f = std::fopen(temp.c_str(), "wb");
  if (!f) return fail("cannot create " + temp);
  bool ok = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  // The call stands left of && so that it runs even after a failure; for fclose below, this keeps
  // the handle from leaking.
  ok = std::fflush(f) == 0 && ok;
  // fsync must follow fflush, since it covers only bytes that have already left the stdio buffer.
  if (durability == Durability::Synced) ok = ::fsync(fileno(f)) == 0 && ok;
  ok = std::fclose(f) == 0 && ok;
  if (!ok) {
    std::remove(temp.c_str());
    return fail("cannot write " + temp);
  }
  std::error_code ec;
  // Until this succeeds the target still holds its previous content.
  stdfs::rename(temp, path, ec);
  if (ec) {
    std::remove(temp.c_str());
    return fail("cannot replace " + path + ": " + ec.message());
  }
  return true;
}

bool CreateDirectories(const std::string& path) {
  if (path.empty()) return false;
  std::error_code ec;
  stdfs::create_directories(path, ec);
  // The outcome decides, not ec: a directory that already existed counts as success.
  return stdfs::is_directory(path, ec);
}

bool RemoveAll(const std::string& path) {
  std::error_code ec;
  stdfs::remove_all(path, ec);
  // A path that was never there also counts as removed.
  return !stdfs::exists(path, ec);
}

std::string DirectoryOf(std::string_view path) {
  size_t slash = path.find_last_of('/');
  return slash == std::string_view::npos ? std::string() : std::string(path.substr(0, slash));
}

// A path ending in a slash yields an empty name.
std::string FileNameOf(std::string_view path) {
  size_t slash = path.find_last_of('/');
  return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

bool EndsWith(std::string_view text, std::string_view suffix) {
  // The size check comes first because the subtraction would wrap around for a text shorter than
  // the suffix.
  return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

// substr clamps its length, so a shorter text simply compares unequal.
bool StartsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

std::string Trim(std::string_view text) {
  auto isSpace = [](unsigned char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
  };
  // The range [b, e) shrinks from both ends; for blank text the two meet and the result is empty.
  size_t b = 0, e = text.size();
  while (b < e && isSpace(static_cast<unsigned char>(text[b]))) ++b;
  while (e > b && isSpace(static_cast<unsigned char>(text[e - 1]))) --e;
  return std::string(text.substr(b, e - b));
}

}  // namespace engine::fs
