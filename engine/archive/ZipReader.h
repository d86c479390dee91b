#pragma once
// A streaming zip reader over libarchive: yields the entries one after another
// with their data, decrypting traditional PKWARE and AES entries when given the
// password. Sizes come from the archive's central directory, so entries written
// with data descriptors report their sizes too.
// Errors throw std::runtime_error with the library's message.

#include "engine/archive/ZipEntry.h"

#include <cstddef>
#include <string>
#include <unordered_map>
#include <vector>

struct archive;

namespace engine {

class ZipReader {
 public:
  // Opens path; an empty password reads plain entries only.
  ZipReader(const std::string& path, const std::string& password);
  ~ZipReader();
  ZipReader(const ZipReader&) = delete;
  ZipReader& operator=(const ZipReader&) = delete;

  // Moves to the next entry and describes it; false after the last one.
  bool Next(ZipEntry* entry);
  // Up to size bytes of the current entry's data; 0 at its end.
  size_t Read(char* buffer, size_t size);

 private:
  [[noreturn]] void Fail(const std::string& what);

  archive* a_ = nullptr;
  std::string path_;
  // Stored sizes by entry name, in directory order (the streaming side does not
  // report them).
  std::unordered_map<std::string, std::vector<int64_t>> compressedSizes_;
};

}  // namespace engine
