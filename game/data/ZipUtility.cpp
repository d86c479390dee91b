#include "game/data/ZipUtility.h"

#include "engine/archive/ZipPrefetcher.h"
#include "engine/archive/ZipReader.h"
#include "engine/archive/ZipWriter.h"
#include "engine/core/FileUtil.h"

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <filesystem>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <system_error>
#include <thread>
#include <unordered_set>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace stdfs = std::filesystem;

namespace {

// "*" matches any run of characters, "?" any one character.
bool Matches(std::string_view pattern, std::string_view name) {
  // star holds the position of the latest "*" and resume the name position where its run currently
  // ends; earlier stars need no retry.
  size_t p = 0, n = 0, star = std::string_view::npos, resume = 0;
  while (n < name.size()) {
    if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == name[n])) {
      ++p;
      ++n;
    } else if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      resume = n;
    } else if (star != std::string_view::npos) {
      // A mismatch returns to the latest star and lets it take one more character. With "*.lua"
      // and "a.b.lua" the try at the first dot fails on "b", the star grows to "a.b", and ".lua"
      // then matches.
      p = star + 1;
      n = ++resume;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

// Reads errno when called, so it belongs directly after the failing system call, before another
// call can overwrite the code.
[[noreturn]] void ThrowErrno(const std::string& what) { throw std::system_error(errno, std::generic_category(), what); }

// A file descriptor closed on scope exit.
class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  // A copy would close the same descriptor number twice, possibly after the system had given it to
  // another file.
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }
  // Hands ownership to the caller; the member becomes -1, which the destructor passes over.
  int Release() { return std::exchange(fd_, -1); }

 private:
  int fd_;
};

// write may accept less than it is offered: if 100000 of 262144 bytes go out, the next round
// offers the remaining 162144. An interrupted call is repeated with nothing advanced.
void WriteAll(int fd, const char* data, size_t size, const std::string& path) {
  while (size > 0) {
    ssize_t n = ::write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      ThrowErrno("cannot write " + path);
    }
    data += n;
    size -= static_cast<size_t>(n);
  }
}

void ZipFile(const std::string& filePath, const std::string& entryName, engine::ZipWriter& writer,
             IZipCallback* callback) {
  engine::ZipEntry entry;
  entry.name = entryName;
  entry.time = std::time(nullptr);
  std::error_code ec;
  auto size = stdfs::file_size(filePath, ec);
  // -1 marks a size that could not be read; the file is still tried, and opening it decides.
  entry.size = ec ? -1 : static_cast<int64_t>(size);
  if (callback && !callback->OnPreZipEntry(entry)) {
    callback->OnPostZipEntry(entry, false);
    return;
  }
  try {
    Fd in(::open(filePath.c_str(), O_RDONLY | O_CLOEXEC));
    if (in.get() < 0) ThrowErrno("cannot open " + filePath);
    // Begun only once the file is open, so one that cannot be opened adds no entry to the archive.
    writer.BeginEntry(entry);
    std::vector<char> buffer(ZipUtility::kBufferSize);
    for (;;) {
      ssize_t n = ::read(in.get(), buffer.data(), buffer.size());
      if (n < 0) {
        if (errno == EINTR) continue;
        ThrowErrno("cannot read " + filePath);
      }
      if (n == 0) break;
      writer.Write(buffer.data(), static_cast<size_t>(n));
    }
    writer.EndEntry();
  } catch (...) {
    if (callback) callback->OnPostZipEntry(entry, false);
    throw;
  }
  // Outside the try, so an observer that throws here is not called again with false for the same
  // entry.
  if (callback) callback->OnPostZipEntry(entry, true);
}

// The files below dir whose file names match pattern, as dir + "/" + relative
// path, sorted so archives come out the same on every run.
std::vector<std::string> CollectFiles(const std::string& dir, const std::string& pattern, const std::string& skip) {
  std::string prefix = engine::fs::EndsWith(dir, "/") ? dir : dir + "/";
  std::vector<std::string> files;
  std::error_code ec;
  std::error_code skipEc;
  stdfs::path skipPath = stdfs::weakly_canonical(skip, skipEc);
  for (auto it = stdfs::recursive_directory_iterator(dir, ec); !ec && it != stdfs::recursive_directory_iterator();
       it.increment(ec)) {
    if (!it->is_regular_file(ec)) continue;
    std::string name = it->path().filename().string();
    if (!pattern.empty() && !Matches(pattern, name)) continue;
    // The archive being written is not packed into itself.
    std::error_code same;
    // Compares file identity rather than spelling, so another path to the same archive is
    // recognised too. If the comparison itself fails, the file is kept.
    if (!skipEc && stdfs::equivalent(it->path(), skipPath, same)) continue;
    files.push_back(prefix + it->path().lexically_relative(dir).generic_string());
  }
  // A listing error ends the loop early; throwing keeps a partial list from being packed as if it
  // were complete.
  if (ec) throw std::system_error(ec, "cannot list " + dir);
  std::sort(files.begin(), files.end());
  return files;
}

// The path an entry is written to, or nothing when it would not lie below
// outputDir (absolute names, ".." steps out, empty names).
std::optional<std::string> TargetOf(const std::string& outputDir, const std::string& name) {
  if (name.empty() || name.front() == '/') return std::nullopt;
  std::vector<std::string_view> parts;
  std::string_view rest(name);
  while (!rest.empty()) {
    size_t slash = rest.find('/');
    std::string_view part = rest.substr(0, slash);
    rest = slash == std::string_view::npos ? std::string_view{} : rest.substr(slash + 1);
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      // Steps are resolved on the text alone: "a/../b//c" becomes "b/c", while "a/../../c" is
      // refused at its second ".." because no part is left to drop.
      if (parts.empty()) return std::nullopt;
      parts.pop_back();
      continue;
    }
    parts.push_back(part);
  }
  if (parts.empty()) return std::nullopt;
  // outputDir must already end with "/", as Unzip ensures, since no separator is put before the
  // first part.
  std::string target = outputDir;
  for (size_t i = 0; i < parts.size(); ++i) {
    if (i) target += '/';
    target.append(parts[i]);
  }
  return target;
}

// The free bytes of the file system that will hold dir (its nearest existing
// ancestor's), or nothing when that cannot be asked.
std::optional<int64_t> FreeSpaceFor(const std::string& dir) {
  // Made absolute so that climbing through the parents ends at the root even for a relative dir.
  // If only "/data" exists of "/data/out/new", the file system of "/data" is asked.
  stdfs::path at = stdfs::absolute(dir);
  std::error_code ec;
  while (!stdfs::exists(at, ec) && at.has_parent_path() && at.parent_path() != at) at = at.parent_path();
  struct statvfs st;
  if (::statvfs(at.c_str(), &st) != 0) return std::nullopt;
  return static_cast<int64_t>(st.f_bavail) * static_cast<int64_t>(st.f_frsize);
}

// What one extraction may write in total. Sizes in an archive are claims: the
// bound is checked against each entry's declared size before it is written and
// against the bytes actually written, so a lying archive stops there too.
class OutputBudget {
 public:
  // Free space is sampled once, before the first write. A 1 MiB archive may expand to 100 + 64 =
  // 164 MiB; with 50 MiB free, the limit drops to 50 - 16 = 34 MiB.
  OutputBudget(int64_t archiveSize, const std::string& outputDir) : dir_(outputDir) {
    expansionLimit_ = archiveSize * ZipUtility::kMaxExpansion + ZipUtility::kExpansionAllowance;
    limit_ = expansionLimit_;
    if (std::optional<int64_t> free = FreeSpaceFor(outputDir)) {
      freeLimit_ = std::max<int64_t>(*free - ZipUtility::kFreeSpaceReserve, 0);
      limit_ = std::min(limit_, freeLimit_);
    }
  }

  // Throws when writing size more bytes of entry would pass the bound.
  void Check(const engine::ZipEntry& entry, int64_t size) const {
    // Subtracting instead of adding to used_ keeps a huge declared size from overflowing. Use
    // checks before it adds, so used_ cannot pass limit_.
    if (size <= limit_ - used_) return;
    // Blames the disk only when free space is the tighter bound; otherwise the expansion message
    // applies.
    if (limit_ == freeLimit_ && freeLimit_ < expansionLimit_) {
      throw std::system_error(std::make_error_code(std::errc::no_space_on_device),
                              "cannot unzip " + entry.name + ": the archive needs more than the " +
                                  std::to_string(freeLimit_) + " bytes free below " + dir_);
    }
    throw std::runtime_error("cannot unzip " + entry.name + ": the archive expands past " + std::to_string(limit_) +
                             " bytes, more than " + std::to_string(ZipUtility::kMaxExpansion) + " times its own size");
  }
  void Use(const engine::ZipEntry& entry, int64_t size) {
    Check(entry, size);
    used_ += size;
  }

 private:
  std::string dir_;
  int64_t expansionLimit_ = 0;
  // Stays at the maximum when free space is unknown, which leaves the expansion limit in charge.
  int64_t freeLimit_ = std::numeric_limits<int64_t>::max();
  int64_t limit_ = 0;
  int64_t used_ = 0;
};

// Writes entries below the output directory: creates each directory once,
// writes what a source hands out through a temporary file, and leaves the
// target as it was when anything fails on the way.
class EntryWriter {
 public:
  explicit EntryWriter(OutputBudget& budget) : budget_(budget) {}

  // next() yields the entry's bytes, an empty view at its end.
  template <class Next>
  void Write(const engine::ZipEntry& entry, const std::string& target, Next&& next) {
    if (entry.size >= 0) budget_.Check(entry, entry.size);
    // Through a temporary name renamed into place: a stop at any moment
    // leaves the old file or the whole new one under the target's name.
    const std::string temp = engine::fs::TemporaryPathFor(target);
    Fd out(Create(temp));
    try {
      for (std::string_view data = next(); !data.empty(); data = next()) {
        budget_.Use(entry, static_cast<int64_t>(data.size()));
        WriteAll(out.get(), data.data(), data.size(), target);
      }
      if (::close(out.Release()) != 0) ThrowErrno("cannot write " + target);
      if (::rename(temp.c_str(), target.c_str()) != 0) ThrowErrno("cannot replace " + target);
    } catch (...) {
      ::unlink(temp.c_str());
      throw;
    }
  }

 private:
  int Create(const std::string& target) {
    // target is the temporary file; its folder is the entry's.
    std::string dir = engine::fs::DirectoryOf(target);
    for (int attempt = 0;; ++attempt) {
      if (!made_.contains(dir)) {
        std::error_code ec;
        stdfs::create_directories(dir, ec);
        if (ec) throw std::system_error(ec, "cannot create " + dir);
        made_.insert(dir);
      }
      int fd = ::open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
      if (fd >= 0) return fd;
      // A folder removed behind our back is made again, once.
      if (errno != ENOENT || attempt > 0) ThrowErrno("cannot create " + target);
      // Forgetting the directory makes the next round create it; a second ENOENT throws, so there
      // are at most two rounds.
      made_.erase(dir);
    }
  }

  OutputBudget& budget_;
  std::unordered_set<std::string> made_;
};

}  // namespace

void ZipUtility::Zip(const std::string& inputPath, const std::string& outputPath, const std::string& pattern, int level,
                     const std::string& password, IZipCallback* zipCallback) {
  if (inputPath.empty()) throw std::invalid_argument("inputPath is NullOrEmpty");
  if (outputPath.empty()) throw std::invalid_argument("outputPath is NullOrEmpty");
  bool isDirectory = engine::fs::IsDirectory(inputPath);
  std::error_code ec;
  if (!isDirectory && !stdfs::is_regular_file(inputPath, ec)) throw std::invalid_argument("Invalid Path :" + inputPath);

  engine::ZipWriter writer(outputPath, level, password);
  try {
    if (isDirectory) {
      // Counts the separator CollectFiles adds: "assets" and "assets/" both give 7, so
      // "assets/ui/a.png" is stored as "ui/a.png".
      size_t offset = inputPath.size() + (engine::fs::EndsWith(inputPath, "/") ? 0 : 1);
      std::vector<std::string> files = CollectFiles(inputPath, pattern, outputPath);
      if (zipCallback) zipCallback->OnZipBefore(files);
      for (const auto& file : files) ZipFile(file, file.substr(offset), writer, zipCallback);
      if (zipCallback) zipCallback->OnZipAfter();
    } else {
      ZipFile(inputPath, engine::fs::FileNameOf(inputPath), writer, zipCallback);
    }
  } catch (...) {
    try {
      writer.Close();
    } catch (...) {
      // The first failure is the one to report.
    }
    throw;
  }
  // Kept outside the try so that an error while finishing the archive reaches the caller.
  writer.Close();
}

void ZipUtility::Unzip(const std::string& inputPath, const std::string& outputPath, const std::string& password,
                       IUnzipCallback* unzipCallback) {
  if (inputPath.empty()) throw std::invalid_argument("inputPath is NullOrEmpty");
  if (outputPath.empty()) throw std::invalid_argument("outputPath is NullOrEmpty");
  std::error_code ec;
  if (!stdfs::is_regular_file(inputPath, ec)) {
    throw stdfs::filesystem_error("archive not found", inputPath,
                                  std::make_error_code(std::errc::no_such_file_or_directory));
  }
  std::string outputDir = engine::fs::EndsWith(outputPath, "/") ? outputPath : outputPath + "/";
  engine::ZipReader reader(inputPath, password);
  int64_t size = static_cast<int64_t>(stdfs::file_size(inputPath, ec));
  // With the length unknown, the expansion bound shrinks to the fixed 64 MiB allowance.
  if (ec) size = 0;
  if (unzipCallback) unzipCallback->OnUnzipBefore(size);
  OutputBudget budget(size, outputDir);
  EntryWriter writer(budget);

  // Reports one entry: skipped, refused (then skip() drops its data) or
  // written by write(target).
  auto extract = [&](const engine::ZipEntry& entry, auto&& write, auto&& skip) {
    if (entry.type == engine::ZipEntry::Type::Directory) return;
    if (unzipCallback && !unzipCallback->OnPreUnzipEntry(entry)) {
      skip();
      unzipCallback->OnPostUnzipEntry(entry, false);
      return;
    }
    std::optional<std::string> target;
    // Other types leave target empty and so share the refusal path with bad names.
    if (entry.type == engine::ZipEntry::Type::File) target = TargetOf(outputDir, entry.name);
    if (!target) {
      skip();
      if (unzipCallback) unzipCallback->OnPostUnzipEntry(entry, false);
      return;
    }
    try {
      write(*target);
    } catch (...) {
      if (unzipCallback) unzipCallback->OnPostUnzipEntry(entry, false);
      throw;
    }
    if (unzipCallback) unzipCallback->OnPostUnzipEntry(entry, true);
  };

  if (reader.Indexed()) {
    // File entries are inflated ahead on workers; this thread writes them and
    // talks to the observer, in archive order.
    const auto& records = reader.entries();
    std::vector<size_t> files;
    // Maps a record index to its place in files. For directory, file, link, file the list is {1,
    // 3} and jobOf is {0, 0, 0, 1}; the zeros of non-files mean nothing.
    std::vector<size_t> jobOf(records.size(), 0);
    for (size_t i = 0; i < records.size(); ++i) {
      if (records[i].entry.type != engine::ZipEntry::Type::File) continue;
      jobOf[i] = files.size();
      files.push_back(i);
    }
    // hardware_concurrency may return 0 when the count is unknown, hence the lower bound of one
    // worker.
    unsigned threads = std::clamp(std::thread::hardware_concurrency(), 1u, kMaxInflateThreads);
    engine::ZipPrefetcher ahead(reader, std::move(files), threads, kBufferSize, kAheadBlocks);
    for (size_t i = 0; i < records.size(); ++i) {
      bool file = records[i].entry.type == engine::ZipEntry::Type::File;
      extract(
          records[i].entry,
          [&](const std::string& target) {
            writer.Write(records[i].entry, target, [&] { return ahead.Read(jobOf[i]); });
          },
          [&] {
            // Without this test a link's jobOf of 0 would skip the first file's job.
            if (file) ahead.Skip(jobOf[i]);
          });
    }
  } else {
    // Without an index, entries are read in sequence through this one buffer; nothing is inflated
    // ahead, so the skip action is empty.
    std::vector<char> buffer(kBufferSize);
    engine::ZipEntry entry;
    while (reader.Next(&entry)) {
      extract(
          entry,
          [&](const std::string& target) {
            writer.Write(entry, target,
                         [&] { return std::string_view(buffer.data(), reader.Read(buffer.data(), buffer.size())); });
          },
          [] {});
    }
  }
  if (unzipCallback) unzipCallback->OnUnzipAfter();
}
