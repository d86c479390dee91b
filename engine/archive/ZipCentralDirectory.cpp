/*
 * Finds a zip's directory from the back of the file and turns it into a list of records. Read
 * locates the end record in the file's tail, takes 64-bit values from the zip64 end record if a
 * locator precedes it, and checks that the directory fits before loading it whole. Each entry
 * header then gives a record, which ApplyExtra refines and TypeOf classifies. A missing end record
 * gives an empty result, while inconsistent data ends in Damaged, which throws.
 */
#include "engine/archive/ZipCentralDirectory.h"

#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <system_error>

namespace engine {

namespace {

// The signatures are little-endian values: 0x02014b50 stands in the file as the bytes 50 4b 01 02.
constexpr uint32_t kEndSignature = 0x06054b50;
constexpr uint32_t kZip64LocatorSignature = 0x07064b50;
constexpr uint32_t kZip64EndSignature = 0x06064b50;
constexpr uint32_t kCentralSignature = 0x02014b50;
constexpr size_t kEndSize = 22;
constexpr size_t kCentralSize = 46;

// Builds the value byte by byte, so neither the host's byte order nor the alignment of p matters.
uint16_t U16(const unsigned char* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
uint32_t U32(const unsigned char* p) { return U16(p) | static_cast<uint32_t>(U16(p + 2)) << 16; }
uint64_t U64(const unsigned char* p) { return U32(p) | static_cast<uint64_t>(U32(p + 4)) << 32; }

// Reads exactly size bytes or throws. Short reads continue where they stopped, interrupted ones
// are retried, and pread leaves the descriptor's file position alone.
void ReadAt(int fd, unsigned char* data, size_t size, uint64_t offset, const std::string& path) {
  while (size > 0) {
    ssize_t n = ::pread(fd, data, size, static_cast<off_t>(offset));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) throw std::system_error(errno, std::generic_category(), "cannot read " + path);
    if (n == 0) throw std::runtime_error("cannot read " + path + ": unexpected end of file");
    data += n;
    size -= static_cast<size_t>(n);
    offset += static_cast<uint64_t>(n);
  }
}

[[noreturn]] void Damaged(const std::string& path, const std::string& what) {
  throw std::runtime_error("cannot read " + path + ": damaged central directory (" + what + ")");
}

// Unpacks the packed DOS fields. Years count from 1980, so a stored 45 becomes tm_year 125, which
// is 2025; seconds are stored halved, so 29 means 58. The result is read as local time, with
// mktime deciding on daylight saving.
std::time_t DosTime(uint16_t date, uint16_t time) {
  std::tm tm{};
  tm.tm_year = ((date >> 9) & 0x7f) + 80;
  tm.tm_mon = ((date >> 5) & 0xf) - 1;
  tm.tm_mday = date & 0x1f;
  tm.tm_hour = (time >> 11) & 0x1f;
  tm.tm_min = (time >> 5) & 0x3f;
  tm.tm_sec = (time & 0x1f) * 2;
  tm.tm_isdst = -1;
  return std::mktime(&tm);
}

// Applies the extra fields of a central record: zip64 sizes and offset, the
// Unix modification time, the UTF-8 name written beside a legacy one.
void ApplyExtra(const unsigned char* p, size_t size, const std::string& rawName, ZipCentralDirectory::Record& r,
                uint32_t usize, uint32_t csize, uint32_t offset) {
  while (size >= 4) {
    uint16_t id = U16(p);
    uint16_t len = U16(p + 2);
    // A field that claims more bytes than are left ends the walk; what was applied before it
    // stays.
    if (len > size - 4) break;
    const unsigned char* d = p + 4;
    if (id == 0x0001) {
      size_t at = 0;
      auto take = [&](uint64_t& field) {
        if (at + 8 <= len) field = U64(d + at);
        at += 8;
      };
      uint64_t u = usize, c = csize, o = offset;
      // The zip64 field holds only the values whose 32-bit form is 0xffffffff, in this fixed
      // order, so the order of the calls matters. If only the offset is saturated, it sits at byte
      // 0 of the field. A field that is too short leaves the 32-bit value in place.
      if (usize == 0xffffffff) take(u);
      if (csize == 0xffffffff) take(c);
      if (offset == 0xffffffff) take(o);
      r.entry.size = static_cast<int64_t>(u);
      r.entry.compressedSize = static_cast<int64_t>(c);
      r.localHeader = o;
    } else if (id == 0x5455 && len >= 5 && (d[0] & 0x1)) {
      // The stored seconds are signed, so times before 1970 come out negative.
      r.entry.time = static_cast<std::time_t>(static_cast<int32_t>(U32(d + 1)));
    } else if (id == 0x7075 && len >= 5 && d[0] == 1) {
      // The field carries the CRC of the legacy name it belongs to. If the entry was renamed
      // without updating the field, the CRCs differ and the stored name stays.
      uLong crc = crc32(0, reinterpret_cast<const Bytef*>(rawName.data()), static_cast<uInt>(rawName.size()));
      if (crc == U32(d + 1)) r.entry.name.assign(reinterpret_cast<const char*>(d + 5), len - 5);
    }
    p += 4 + len;
    size -= 4 + len;
  }
}

ZipEntry::Type TypeOf(uint16_t madeBy, uint32_t external, const std::string& name) {
  // A trailing slash decides before any attributes are looked at.
  if (!name.empty() && name.back() == '/') return ZipEntry::Type::Directory;
  if ((madeBy >> 8) == 3) {  // Unix: the mode is in the high half
    switch ((external >> 16) & S_IFMT) {
      // A Unix mode without type bits counts as a regular file.
      case 0:
      case S_IFREG: return ZipEntry::Type::File;
      case S_IFDIR: return ZipEntry::Type::Directory;
      case S_IFLNK: return ZipEntry::Type::Symlink;
      default: return ZipEntry::Type::Other;
    }
  }
  return (external & 0x10) ? ZipEntry::Type::Directory : ZipEntry::Type::File;
}

}  // namespace

bool ZipCentralDirectory::Record::Decodable() const {
  // Bit 6 is the strong encryption, method 99 the AES wrapper.
  return (method == 0 || method == 8) && !(flags & 0x40);
}

std::optional<ZipCentralDirectory> ZipCentralDirectory::Read(int fd, uint64_t size, const std::string& path) {
  if (size < kEndSize) return std::nullopt;
  // The end record sits in the last 22 bytes plus at most a 65535-byte comment.
  size_t tailSize = static_cast<size_t>(std::min<uint64_t>(size, kEndSize + 0xffff));
  std::vector<unsigned char> tail(tailSize);
  ReadAt(fd, tail.data(), tailSize, size - tailSize, path);
  size_t end = std::string::npos;
  // Searches backwards, so the last fitting record wins. The first index tried is tailSize - 22
  // and the last is 0. The signature alone is not enough: the comment length must also fit in the
  // rest of the tail.
  for (size_t i = tailSize - kEndSize + 1; i-- > 0;) {
    if (U32(&tail[i]) == kEndSignature && i + kEndSize + U16(&tail[i + 20]) <= tailSize) {
      end = i;
      break;
    }
  }
  if (end == std::string::npos) return std::nullopt;
  uint64_t endOffset = size - tailSize + end;
  const unsigned char* e = &tail[end];
  if (U16(e + 4) != 0 || U16(e + 6) != 0) Damaged(path, "archives split over several disks are not read");
  uint64_t count = U16(e + 10);
  uint64_t dirSize = U32(e + 12);
  uint64_t dirOffset = U32(e + 16);
  uint64_t dirEnd = endOffset;
  // The zip64 locator is 20 bytes long and, when present, stands directly before the end record.
  if (endOffset >= 20) {
    unsigned char locator[20];
    ReadAt(fd, locator, sizeof locator, endOffset - 20, path);
    if (U32(locator) == kZip64LocatorSignature) {
      uint64_t at = U64(locator + 8);
      unsigned char z[56];
      // The first test keeps the subtraction in the second from wrapping below zero.
      if (at > endOffset - 20 || endOffset - 20 - at < sizeof z) Damaged(path, "zip64 locator");
      ReadAt(fd, z, sizeof z, at, path);
      if (U32(z) != kZip64EndSignature) Damaged(path, "zip64 end record");
      count = U64(z + 32);
      dirSize = U64(z + 40);
      dirOffset = U64(z + 48);
      // With zip64 the directory ends where the zip64 end record starts, not at the ordinary end
      // record.
      dirEnd = at;
    }
  }
  if (dirSize > dirEnd) Damaged(path, "size");
  // The directory's real start follows from its end and size. With the end at 6000, a size of 500
  // and a stored offset of 4500, it starts at 5500, so 1000 bytes were prepended and the shift is
  // 1000.
  uint64_t expected = dirEnd - dirSize;
  if (dirOffset > expected) Damaged(path, "offset");
  // Bytes prepended to the archive (a self-extracting stub) shift every offset.
  uint64_t shift = expected - dirOffset;
  // Each entry takes at least 46 bytes, so 460 bytes hold at most 10. Checking this first bounds
  // the reserve below.
  if (count > dirSize / kCentralSize) Damaged(path, "entry count");

  std::vector<unsigned char> dir(static_cast<size_t>(dirSize));
  ReadAt(fd, dir.data(), dir.size(), dirOffset + shift, path);
  ZipCentralDirectory result;
  result.records_.reserve(static_cast<size_t>(count));
  size_t at = 0;
  for (uint64_t i = 0; i < count; ++i) {
    if (dir.size() - at < kCentralSize || U32(&dir[at]) != kCentralSignature) Damaged(path, "entry header");
    const unsigned char* h = &dir[at];
    size_t nameLen = U16(h + 28), extraLen = U16(h + 30), commentLen = U16(h + 32);
    if (dir.size() - at - kCentralSize < nameLen + extraLen + commentLen) Damaged(path, "entry header");
    Record r;
    r.flags = U16(h + 8);
    r.method = U16(h + 10);
    r.dosTime = U16(h + 12);
    r.crc = U32(h + 16);
    uint32_t csize = U32(h + 20), usize = U32(h + 24), offset = U32(h + 42);
    std::string rawName(reinterpret_cast<const char*>(h + kCentralSize), nameLen);
    r.entry.name = rawName;
    r.entry.size = usize;
    r.entry.compressedSize = csize;
    r.entry.time = DosTime(U16(h + 14), r.dosTime);
    r.localHeader = offset;
    ApplyExtra(h + kCentralSize + nameLen, extraLen, rawName, r, usize, csize, offset);
    // Comes after ApplyExtra because the name may have been replaced there.
    r.entry.type = TypeOf(U16(h + 4), U32(h + 38), r.entry.name);
    // The shift is added last, since ApplyExtra may have overwritten the offset with the unshifted
    // zip64 one.
    r.localHeader += shift;
    if (r.localHeader >= dirOffset + shift) Damaged(path, "entry offset of " + r.entry.name);
    result.records_.push_back(std::move(r));
    at += kCentralSize + nameLen + extraLen + commentLen;
  }
  return result;
}

}  // namespace engine
