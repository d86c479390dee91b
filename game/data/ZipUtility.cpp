#include "game/data/ZipUtility.h"

#include "engine/archive/ZipReader.h"
#include "engine/archive/ZipWriter.h"
#include "engine/core/FileUtil.h"

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <system_error>
#include <utility>

#include <fcntl.h>
#include <unistd.h>

namespace stdfs = std::filesystem;

namespace {

// "*" matches any run of characters, "?" any one character.
bool Matches(std::string_view pattern, std::string_view name) {
  size_t p = 0, n = 0, star = std::string_view::npos, resume = 0;
  while (n < name.size()) {
    if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == name[n])) {
      ++p;
      ++n;
    } else if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      resume = n;
    } else if (star != std::string_view::npos) {
      p = star + 1;
      n = ++resume;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

[[noreturn]] void ThrowErrno(const std::string& what) { throw std::system_error(errno, std::generic_category(), what); }

// A file descriptor closed on scope exit.
class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }
  int Release() { return std::exchange(fd_, -1); }

 private:
  int fd_;
};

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
  entry.size = ec ? -1 : static_cast<int64_t>(size);
  if (callback && !callback->OnPreZipEntry(entry)) {
    callback->OnPostZipEntry(entry, false);
    return;
  }
  try {
    Fd in(::open(filePath.c_str(), O_RDONLY | O_CLOEXEC));
    if (in.get() < 0) ThrowErrno("cannot open " + filePath);
    writer.BeginEntry(entry);
    char buffer[ZipUtility::kBufferSize];
    for (;;) {
      ssize_t n = ::read(in.get(), buffer, sizeof buffer);
      if (n < 0) {
        if (errno == EINTR) continue;
        ThrowErrno("cannot read " + filePath);
      }
      if (n == 0) break;
      writer.Write(buffer, static_cast<size_t>(n));
    }
    writer.EndEntry();
  } catch (...) {
    if (callback) callback->OnPostZipEntry(entry, false);
    throw;
  }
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
    if (!skipEc && stdfs::equivalent(it->path(), skipPath, same)) continue;
    files.push_back(prefix + it->path().lexically_relative(dir).generic_string());
  }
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
      if (parts.empty()) return std::nullopt;
      parts.pop_back();
      continue;
    }
    parts.push_back(part);
  }
  if (parts.empty()) return std::nullopt;
  std::string target = outputDir;
  for (size_t i = 0; i < parts.size(); ++i) {
    if (i) target += '/';
    target.append(parts[i]);
  }
  return target;
}

// Writes the current entry's data to target through the fixed buffer. The
// target is removed again when writing fails.
void Extract(engine::ZipReader& reader, const std::string& target) {
  std::string dir = engine::fs::DirectoryOf(target);
  std::error_code ec;
  stdfs::create_directories(dir, ec);
  if (ec) throw std::system_error(ec, "cannot create " + dir);
  Fd out(::open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
  if (out.get() < 0) ThrowErrno("cannot create " + target);
  try {
    char buffer[ZipUtility::kBufferSize];
    while (size_t n = reader.Read(buffer, sizeof buffer)) WriteAll(out.get(), buffer, n, target);
    if (::close(out.Release()) != 0) ThrowErrno("cannot write " + target);
  } catch (...) {
    ::unlink(target.c_str());
    throw;
  }
}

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
  if (unzipCallback) unzipCallback->OnUnzipBefore(ec ? 0 : size);
  engine::ZipEntry entry;
  while (reader.Next(&entry)) {
    if (entry.type == engine::ZipEntry::Type::Directory) continue;
    if (unzipCallback && !unzipCallback->OnPreUnzipEntry(entry)) {
      unzipCallback->OnPostUnzipEntry(entry, false);
      continue;
    }
    std::optional<std::string> target;
    if (entry.type == engine::ZipEntry::Type::File) target = TargetOf(outputDir, entry.name);
    if (!target) {
      if (unzipCallback) unzipCallback->OnPostUnzipEntry(entry, false);
      continue;
    }
    try {
      Extract(reader, *target);
    } catch (...) {
      if (unzipCallback) unzipCallback->OnPostUnzipEntry(entry, false);
      throw;
    }
    if (unzipCallback) unzipCallback->OnPostUnzipEntry(entry, true);
  }
  if (unzipCallback) unzipCallback->OnUnzipAfter();
}
