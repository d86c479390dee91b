#pragma once
// A streaming zip writer over libarchive: deflate at a level from 0 (stored) to
// 9, optionally encrypted with the traditional PKWARE scheme. Entries are
// written one after another; Close writes the central directory.
// Errors throw std::runtime_error with the library's message.

#include "engine/archive/ZipEntry.h"

#include <cstddef>
#include <string>

struct archive;

namespace engine {

class ZipWriter {
 public:
  // Creates or truncates path. An empty password writes plain entries.
  ZipWriter(const std::string& path, int level, const std::string& password);
  ~ZipWriter();
  ZipWriter(const ZipWriter&) = delete;
  ZipWriter& operator=(const ZipWriter&) = delete;

  // Starts a file entry with the entry's name, size and time.
  void BeginEntry(const ZipEntry& entry);
  void Write(const char* data, size_t size);
  void EndEntry();
  // Finishes the archive and closes the file; the destructor does it too
  // (without reporting errors) when Close was not called.
  void Close();

 private:
  [[noreturn]] void Fail(const std::string& what);

  archive* a_ = nullptr;
  std::string path_;
};

}  // namespace engine
