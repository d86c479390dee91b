#pragma once
// The bundle file format, read side. One file per bundle:
//
//   offset 0   magic "BNDL\r\n\x1a\n" (8 bytes)
//          8   u32 format version (kFormatVersion)
//         12   u32 size of the table of contents in bytes
//         16   u32 CRC-32 of the table of contents
//         20   u32 flags (0)
//         24   table of contents:
//                u16 length + bytes   the bundle's name ("ui/login.assetbundle")
//                u32                  number of entries
//                per entry: u16 length + name, u16 length + kind,
//                           u64 offset from the start of the file, u64 size,
//                           u32 CRC-32 of the payload
//              payloads
//
// Integers are little-endian. Opening reads and checks the header and the table
// only; payloads are read on demand and checked against their CRC. Every offset
// and length is bounds-checked, so a damaged file opens as an error (or a single
// asset fails to read), never as a crash. Immutable once opened: payload reads
// are safe from any thread.

#include "engine/core/StringMap.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace engine {

struct BundleEntry {
  std::string name;
  std::string kind;
  uint64_t offset = 0;
  uint64_t size = 0;
  uint32_t crc = 0;
};

class BundleFile {
 public:
  static constexpr uint32_t kFormatVersion = 1;
  static constexpr std::string_view kMagic{"BNDL\r\n\x1a\n", 8};
  static constexpr size_t kHeaderSize = 24;

  // Opens a bundle file; "package.apk!/assets/x" paths are read from the archive
  // into memory. Null with *error set when the file is missing or damaged.
  static std::shared_ptr<const BundleFile> Open(const std::string& path, std::string* error);
  // A bundle held in memory.
  static std::shared_ptr<const BundleFile> FromBytes(std::string bytes, std::string* error);

  ~BundleFile();
  BundleFile(const BundleFile&) = delete;
  BundleFile& operator=(const BundleFile&) = delete;

  const std::string& name() const { return name_; }
  uint32_t formatVersion() const { return version_; }
  uint64_t fileSize() const { return fileSize_; }
  const std::vector<BundleEntry>& entries() const { return entries_; }
  // Indices of the entries with that name, in table order (empty when none).
  const std::vector<uint32_t>& Find(std::string_view name) const;

  // The payload of entry index, checked against its CRC; nothing with *error set
  // when it cannot be read or is damaged.
  std::optional<std::string> ReadPayload(size_t index, std::string* error = nullptr) const;

 private:
  BundleFile() = default;
  bool Parse(std::string* error);
  bool ReadAt(uint64_t offset, size_t size, char* out) const;

  int fd_ = -1;
  std::string memory_;
  bool inMemory_ = false;
  uint64_t fileSize_ = 0;
  uint32_t version_ = 0;
  std::string name_;
  std::vector<BundleEntry> entries_;
  StringMap<std::vector<uint32_t>> byName_;
};

}  // namespace engine
