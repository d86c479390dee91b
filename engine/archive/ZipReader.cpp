#include "engine/archive/ZipReader.h"

#include <archive.h>
#include <archive_entry.h>
#include <zip.h>

#include <stdexcept>

namespace engine {

ZipReader::ZipReader(const std::string& path, const std::string& password) : path_(path) {
  a_ = archive_read_new();
  if (!a_) throw std::runtime_error("cannot create a zip reader");
  if (archive_read_support_format_zip_seekable(a_) != ARCHIVE_OK) Fail("cannot configure the zip reader");
  if (!password.empty() && archive_read_add_passphrase(a_, password.c_str()) != ARCHIVE_OK) {
    Fail("cannot set the zip password");
  }
  if (archive_read_open_filename(a_, path.c_str(), 64 * 1024) != ARCHIVE_OK) Fail("cannot open " + path);

  // The stored sizes, from the central directory.
  int error = 0;
  if (zip_t* z = zip_open(path.c_str(), ZIP_RDONLY, &error)) {
    zip_int64_t count = zip_get_num_entries(z, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
      zip_stat_t st;
      if (zip_stat_index(z, static_cast<zip_uint64_t>(i), ZIP_FL_ENC_RAW, &st) == 0 && (st.valid & ZIP_STAT_NAME) &&
          (st.valid & ZIP_STAT_COMP_SIZE)) {
        compressedSizes_[st.name].push_back(static_cast<int64_t>(st.comp_size));
      }
    }
    zip_discard(z);
  }
}

ZipReader::~ZipReader() {
  if (a_) archive_read_free(a_);
}

void ZipReader::Fail(const std::string& what) {
  std::string message = what;
  if (a_ && archive_error_string(a_)) message += ": " + std::string(archive_error_string(a_));
  throw std::runtime_error(message);
}

bool ZipReader::Next(ZipEntry* out) {
  archive_entry* e = nullptr;
  int rc = archive_read_next_header(a_, &e);
  if (rc == ARCHIVE_EOF) return false;
  if (rc < ARCHIVE_WARN) Fail("cannot read the next entry of " + path_);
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
  if (!out->name.empty() && out->name.back() == '/') out->type = ZipEntry::Type::Directory;
  out->compressedSize = -1;
  const char* raw = archive_entry_pathname(e);
  if (auto it = compressedSizes_.find(raw ? raw : out->name); it != compressedSizes_.end() && !it->second.empty()) {
    out->compressedSize = it->second.front();
    it->second.erase(it->second.begin());
  }
  return true;
}

size_t ZipReader::Read(char* buffer, size_t size) {
  la_ssize_t n = archive_read_data(a_, buffer, size);
  if (n < 0) Fail("cannot read " + path_);
  return static_cast<size_t>(n);
}

}  // namespace engine
