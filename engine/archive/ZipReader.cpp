/*
 * Chooses one of two ways to read the archive at opening and keeps to it. If all directory records
 * are decodable, directory_ stays set: Next steps through the records and Read opens a
 * ZipEntryStream on demand for the current one. Otherwise directory_ ends up empty, which sends
 * Next and Read to libarchive, working through its own handle on the same path. Next and Read
 * share next_ and current_, so they belong to one thread, while Open changes no member.
 */
#include "engine/archive/ZipReader.h"

#include "engine/archive/ZipEntryStream.h"

#include <archive.h>
#include <archive_entry.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <stdexcept>
#include <system_error>
#include <unordered_map>

namespace engine {

// The libarchive side, for the archives not read from the directory here.
struct ZipReader::Library {
  struct Free {
    void operator()(archive* a) const { archive_read_free(a); }
  };
  std::unique_ptr<archive, Free> a;
  // Stored sizes by entry name in directory order (libarchive does not report
  // them).
  std::unordered_map<std::string, std::vector<int64_t>> compressedSizes;
  // No central directory was found: the scan's end is the damage, not the end.
  bool cutShort = false;

  [[noreturn]] void Fail(const std::string& what) const {
    std::string message = what;
    if (a && archive_error_string(a.get())) message += ": " + std::string(archive_error_string(a.get()));
    throw std::runtime_error(message);
  }
};

ZipReader::ZipReader(const std::string& path, const std::string& password) : path_(path), password_(password) {
  fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd_ < 0) throw std::system_error(errno, std::generic_category(), "cannot open " + path);
  try {
    struct stat st;
    if (::fstat(fd_, &st) != 0) throw std::system_error(errno, std::generic_category(), "cannot open " + path);
    directory_ = ZipCentralDirectory::Read(fd_, static_cast<uint64_t>(st.st_size), path);
    // One record that is not decodable sends the whole archive to libarchive. An empty directory
    // passes the test, and Next then returns false at once.
    bool own = directory_ && std::all_of(directory_->records().begin(), directory_->records().end(),
                                         [](const auto& r) { return r.Decodable(); });
    if (own) return;

    library_ = std::make_unique<Library>();
    library_->a.reset(archive_read_new());
    archive* a = library_->a.get();
    if (!a) throw std::runtime_error("cannot create a zip reader");
    // Without a directory only a scan from the front can reach the entries.
    int rc = directory_ ? archive_read_support_format_zip_seekable(a) : archive_read_support_format_zip_streamable(a);
    if (rc != ARCHIVE_OK) library_->Fail("cannot configure the zip reader");
    if (!password.empty() && archive_read_add_passphrase(a, password.c_str()) != ARCHIVE_OK) {
      library_->Fail("cannot set the zip password");
    }
    library_->cutShort = !directory_;
    if (directory_) {
      // A name can occur more than once, so each name keeps a list of sizes in directory order,
      // which Next consumes from the front.
      for (const auto& r : directory_->records())
        library_->compressedSizes[r.entry.name].push_back(r.entry.compressedSize);
      directory_.reset();
    }
    if (archive_read_open_filename(a, path.c_str(), 64 * 1024) != ARCHIVE_OK) library_->Fail("cannot open " + path);
  } catch (...) {
    // The destructor does not run when the constructor throws, so the descriptor has to be closed
    // here.
    library_.reset();
    ::close(fd_);
    throw;
  }
}

ZipReader::~ZipReader() {
  // The stream reads through fd_ and refers to a directory record and path_, so it goes before the
  // descriptor is closed.
  current_.reset();
  library_.reset();
  if (fd_ >= 0) ::close(fd_);
}

std::unique_ptr<ZipEntryStream> ZipReader::Open(size_t index) const {
  return std::make_unique<ZipEntryStream>(fd_, directory_->records().at(index), password_, path_);
}

bool ZipReader::Next(ZipEntry* out) {
  if (directory_) {
    // Dropping the old stream makes the next Read open one for the new entry; data left unread is
    // simply passed over.
    current_.reset();
    if (next_ >= directory_->records().size()) return false;
    *out = directory_->records()[next_].entry;
    ++next_;
    return true;
  }
  archive* a = library_->a.get();
  archive_entry* e = nullptr;
  int rc = archive_read_next_header(a, &e);
  if (rc == ARCHIVE_EOF && library_->cutShort) {
    throw std::runtime_error("cannot read " + path_ + ": the archive ends before its central directory");
  }
  if (rc == ARCHIVE_EOF) return false;
  // libarchive's codes get lower as they get worse: a warning still delivers a usable entry,
  // anything below it does not.
  if (rc < ARCHIVE_WARN) library_->Fail("cannot read the next entry of " + path_);
  const char* name = archive_entry_pathname_utf8(e);
  if (!name) name = archive_entry_pathname(e);
  out->name = name ? name : "";
  out->size = archive_entry_size_is_set(e) ? archive_entry_size(e) : -1;
  out->time = archive_entry_mtime(e);
  switch (archive_entry_filetype(e)) {
    case AE_IFREG: out->type = ZipEntry::Type::File; break;
    case AE_IFDIR: out->type = ZipEntry::Type::Directory; break;
    case AE_IFLNK: out->type = ZipEntry::Type::Symlink; break;
    default: out->type = ZipEntry::Type::Other; break;
  }
  // A trailing slash marks a directory whatever file type was reported.
  if (!out->name.empty() && out->name.back() == '/') out->type = ZipEntry::Type::Directory;
  out->compressedSize = -1;
  const char* raw = archive_entry_pathname(e);
  auto& sizes = library_->compressedSizes;
  // Two entries named a.txt with stored sizes 10 and 20 start as {10, 20}: the first takes 10 and
  // leaves {20} for the second. A name without a match keeps -1.
  if (auto it = sizes.find(raw ? raw : out->name); it != sizes.end() && !it->second.empty()) {
    out->compressedSize = it->second.front();
    it->second.erase(it->second.begin());
  }
  return true;
}

size_t ZipReader::Read(char* buffer, size_t size) {
  if (directory_) {
    if (!current_) {
      // Before the first Next there is no current entry. Afterwards next_ is one past it: after
      // one Next it is 1, and record 0 is opened.
      if (next_ == 0) return 0;
      current_ = Open(next_ - 1);
    }
    return current_->Read(buffer, size);
  }
  la_ssize_t n = archive_read_data(library_->a.get(), buffer, size);
  if (n < 0) library_->Fail("cannot read " + path_);
  return static_cast<size_t>(n);
}

}  // namespace engine
