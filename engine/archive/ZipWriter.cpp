/*
 * Wraps a libarchive write handle that the constructor sets up completely, because format, options
 * and passphrase have to be in place before the file is opened. An entry then takes BeginEntry,
 * any number of Write calls and EndEntry, and Close ends the archive. The handle doubles as the
 * state: once a_ is null the archive is closed, so a second Close and the destructor do nothing.
 */
#include "engine/archive/ZipWriter.h"

#include <archive.h>
#include <archive_entry.h>

#include <memory>
#include <stdexcept>

namespace engine {

namespace {

// Frees the entry description also when BeginEntry leaves by an exception.
struct EntryDeleter {
  void operator()(archive_entry* e) const { archive_entry_free(e); }
};

}  // namespace

ZipWriter::ZipWriter(const std::string& path, int level, const std::string& password) : path_(path) {
  if (level < 0 || level > 9) throw std::invalid_argument("compression level must be between 0 and 9");
  a_ = archive_write_new();
  if (!a_) throw std::runtime_error("cannot create a zip writer");
  // A constructor that throws runs no destructor: free the state here.
  try {
    std::string levelOption = "zip:compression-level=" + std::to_string(level);
    if (archive_write_set_format_zip(a_) != ARCHIVE_OK ||
        archive_write_set_options(a_, level == 0 ? "zip:compression=store" : "zip:compression=deflate") != ARCHIVE_OK ||
        archive_write_set_options(a_, levelOption.c_str()) != ARCHIVE_OK ||
        archive_write_set_options(a_, "zip:hdrcharset=UTF-8") != ARCHIVE_OK) {
      Fail("cannot configure the zip writer");
    }
    if (!password.empty() && (archive_write_set_options(a_, "zip:encryption=traditional") != ARCHIVE_OK ||
                              archive_write_set_passphrase(a_, password.c_str()) != ARCHIVE_OK)) {
      Fail("cannot set the zip password");
    }
    // No block padding after the archive's last byte.
    archive_write_set_bytes_in_last_block(a_, 1);
    if (archive_write_open_filename(a_, path.c_str()) != ARCHIVE_OK) Fail("cannot create " + path);
  } catch (...) {
    // Fail has already copied libarchive's error text into the exception, so freeing the handle
    // does not lose it.
    archive_write_free(a_);
    a_ = nullptr;
    throw;
  }
}

ZipWriter::~ZipWriter() {
  if (a_) {
    archive_write_close(a_);
    archive_write_free(a_);
  }
}

void ZipWriter::Fail(const std::string& what) {
  std::string message = what;
  if (a_ && archive_error_string(a_)) message += ": " + std::string(archive_error_string(a_));
  throw std::runtime_error(message);
}

void ZipWriter::BeginEntry(const ZipEntry& entry) {
  std::unique_ptr<archive_entry, EntryDeleter> e(archive_entry_new());
  archive_entry_set_pathname_utf8(e.get(), entry.name.c_str());
  archive_entry_set_filetype(e.get(), AE_IFREG);
  archive_entry_set_perm(e.get(), 0644);
  // A negative size means unknown and is left unset instead of being declared.
  if (entry.size >= 0) archive_entry_set_size(e.get(), entry.size);
  archive_entry_set_mtime(e.get(), entry.time, 0);
  if (archive_write_header(a_, e.get()) < ARCHIVE_WARN) Fail("cannot start entry " + entry.name);
}

void ZipWriter::Write(const char* data, size_t size) {
  // libarchive may accept less than it was offered: if 6 of 10 bytes are taken, the next round
  // offers the other 4. A result of 0 counts as a failure, since the loop would otherwise never
  // end.
  while (size > 0) {
    la_ssize_t n = archive_write_data(a_, data, size);
    if (n <= 0) Fail("cannot write to " + path_);
    data += n;
    size -= static_cast<size_t>(n);
  }
}

void ZipWriter::EndEntry() {
  if (archive_write_finish_entry(a_) < ARCHIVE_WARN) Fail("cannot finish an entry of " + path_);
}

void ZipWriter::Close() {
  if (!a_) return;
  int rc = archive_write_close(a_);
  if (rc != ARCHIVE_OK) {
    // The error text belongs to the handle, so the message is built before the free. Setting a_ to
    // null then keeps the destructor from freeing it again.
    std::string message = "cannot finish " + path_;
    if (archive_error_string(a_)) message += ": " + std::string(archive_error_string(a_));
    archive_write_free(a_);
    a_ = nullptr;
    throw std::runtime_error(message);
  }
  archive_write_free(a_);
  a_ = nullptr;
}

}  // namespace engine
