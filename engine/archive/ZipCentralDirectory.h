#pragma once
// The central directory of a zip archive: every entry's name, sizes, CRC and
// where its data starts, read from the end of the file (zip64 included).
// Entries written with data descriptors are described here with their true
// sizes, which the local headers of such entries leave out.

#include "engine/archive/ZipEntry.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace engine {

class ZipCentralDirectory {
 public:
  struct Record {
    ZipEntry entry;
    uint16_t flags = 0;
    uint16_t method = 0;
    uint16_t dosTime = 0;  // as stored; its high byte checks passwords of streamed entries
    uint32_t crc = 0;
    uint64_t localHeader = 0;  // offset of the entry's local header in the file
    bool encrypted() const { return flags & 0x1; }
    bool streamed() const { return flags & 0x8; }
    // Stored or deflated, plain or with the traditional cipher.
    bool Decodable() const;
  };

  // Reads the directory of the open file fd (size bytes long). Nothing when the
  // file has no end-of-directory record (not a zip, or cut short); throws
  // std::runtime_error naming path when the record is there but the directory
  // it points to is damaged.
  static std::optional<ZipCentralDirectory> Read(int fd, uint64_t size, const std::string& path);

  const std::vector<Record>& records() const { return records_; }

 private:
  std::vector<Record> records_;
};

}  // namespace engine
