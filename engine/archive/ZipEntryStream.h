#pragma once
// The data of one entry of a zip archive, read by position from an open file:
// stored or deflated, plain or under the traditional cipher. The bytes are
// checked against the central directory's size and CRC: an entry that yields
// more than its declared size fails at once, before the excess is handed out.
// Streams on one file descriptor may be read on different threads at a time.
// Errors throw std::runtime_error naming the entry and the archive.

#include "engine/archive/ZipCentralDirectory.h"

#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace engine {

class ZipCrypto;

class ZipEntryStream {
 public:
  // fd, record and path stay owned by the caller and must outlive the stream.
  ZipEntryStream(int fd, const ZipCentralDirectory::Record& record, const std::string& password,
                 const std::string& path);
  ~ZipEntryStream();
  ZipEntryStream(const ZipEntryStream&) = delete;
  ZipEntryStream& operator=(const ZipEntryStream&) = delete;

  // Up to size bytes of the entry; 0 at its end, after the checks passed.
  size_t Read(char* buffer, size_t size);

 private:
  [[noreturn]] void Fail(const std::string& what) const;
  // Up to size bytes of the file at offset; fewer only at its end.
  size_t ReadRaw(unsigned char* data, size_t size, uint64_t offset) const;
  // Reads the next stored bytes (decrypted) into in_; false at their end.
  bool Fill();
  // Adds produced bytes to the size and CRC checks.
  void Count(const char* data, size_t size);
  void Finish();

  int fd_;
  const ZipCentralDirectory::Record& record_;
  const std::string& path_;
  std::unique_ptr<ZipCrypto> crypto_;
  std::unique_ptr<unsigned char[]> in_;
  size_t inSize_ = 0;
  size_t inAt_ = 0;
  uint64_t offset_ = 0;     // file position of the next stored byte
  uint64_t remaining_ = 0;  // stored bytes not read yet
  uint64_t produced_ = 0;
  uLong crc_ = 0;
  std::optional<z_stream> z_;
  bool ended_ = false;
};

}  // namespace engine
