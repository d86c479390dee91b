/*
 * Opens a bundle from disk, or from memory when it lies inside an archive, and serves its payloads
 * by index. Open and FromBytes set up the data source and fileSize_, then Parse checks the header
 * and table and fills entries_ and byName_; the caller gets an object only if that succeeds. Find
 * then turns a name into indices, and ReadPayload fetches and checks one payload. Parse and
 * ReadPayload both read through ReadAt, which hides whether the bytes come from the descriptor or
 * from memory_.
 */
#include "engine/assets/BundleFile.h"

#include "engine/assets/Hash128.h"
#include "engine/core/FileUtil.h"
#include "engine/core/PackageArchive.h"

#include <fmt/format.h>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace engine {
namespace {

constexpr uint32_t kMaxTableSize = 64u << 20;
// Two string lengths, two u64 fields and a u32 make 24 bytes, the least an entry can take up in
// the table.
constexpr size_t kMinEntrySize = 2 + 2 + 8 + 8 + 4;

// Reads little-endian fields from a table, refusing to run past its end.
class Cursor {
 public:
  explicit Cursor(std::string_view data) : data_(data) {}
  bool U16(uint16_t* v) { return Int(v); }
  bool U32(uint32_t* v) { return Int(v); }
  bool U64(uint64_t* v) { return Int(v); }
  bool String(std::string* s) {
    uint16_t len = 0;
    if (!U16(&len) || left() < len) return false;
    s->assign(data_.substr(pos_, len));
    pos_ += len;
    return true;
  }
  // Both readers test left() before they advance pos_, so pos_ stays within the data and this
  // subtraction cannot wrap.
  size_t left() const { return data_.size() - pos_; }

 private:
  template <class T>
  bool Int(T* v) {
    if (left() < sizeof(T)) return false;
    T out = 0;
    // Assembling the value byte by byte makes it independent of the machine's byte order and of
    // alignment: the bytes 34 12 (hex) give 0x1234.
    for (size_t i = 0; i < sizeof(T); ++i) out |= static_cast<T>(static_cast<uint8_t>(data_[pos_ + i])) << (8 * i);
    pos_ += sizeof(T);
    *v = out;
    return true;
  }
  std::string_view data_;
  size_t pos_ = 0;
};

uint32_t ReadU32(const char* p) {
  uint32_t v = 0;
  for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(static_cast<uint8_t>(p[i])) << (8 * i);
  return v;
}

bool SetError(std::string* error, std::string text) {
  if (error) *error = std::move(text);
  return false;
}

}  // namespace

std::shared_ptr<const BundleFile> BundleFile::Open(const std::string& path, std::string* error) {
  if (SplitArchivePath(path, nullptr, nullptr)) {
    auto bytes = fs::ReadFile(path);
    if (!bytes) {
      SetError(error, "cannot read " + path);
      return nullptr;
    }
    return FromBytes(std::move(*bytes), error);
  }
  // The constructor is private, which rules out make_shared. From here on the destructor closes
  // fd_ on each early return.
  std::shared_ptr<BundleFile> file(new BundleFile());
  file->fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (file->fd_ < 0) {
    SetError(error, fmt::format("cannot open {}: {}", path, std::strerror(errno)));
    return nullptr;
  }
  struct stat st {};
  if (fstat(file->fd_, &st) != 0 || !S_ISREG(st.st_mode)) {
    SetError(error, "not a regular file: " + path);
    return nullptr;
  }
  file->fileSize_ = static_cast<uint64_t>(st.st_size);
  if (!file->Parse(error)) return nullptr;
  return file;
}

std::shared_ptr<const BundleFile> BundleFile::FromBytes(std::string bytes, std::string* error) {
  std::shared_ptr<BundleFile> file(new BundleFile());
  file->memory_ = std::move(bytes);
  file->inMemory_ = true;
  file->fileSize_ = file->memory_.size();
  if (!file->Parse(error)) return nullptr;
  return file;
}

BundleFile::~BundleFile() {
  if (fd_ >= 0) ::close(fd_);
}

bool BundleFile::ReadAt(uint64_t offset, size_t size, char* out) const {
  // Compares by subtraction because offset + size could wrap. With fileSize_ 100 and offset 90, a
  // size of 11 is refused, as 10 bytes remain.
  if (offset > fileSize_ || size > fileSize_ - offset) return false;
  if (inMemory_) {
    std::memcpy(out, memory_.data() + offset, size);
    return true;
  }
  size_t done = 0;
  while (done < size) {
    // pread takes an explicit offset and leaves the descriptor's position alone, so concurrent
    // reads do not disturb each other. It may deliver less than asked, hence the loop; a result of
    // zero means the file is now shorter than when it was opened.
    ssize_t n = ::pread(fd_, out + done, size - done, static_cast<off_t>(offset + done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

bool BundleFile::Parse(std::string* error) {
  char header[kHeaderSize];
  if (fileSize_ < kHeaderSize || !ReadAt(0, kHeaderSize, header))
    return SetError(error, "not a bundle file (too short)");
  if (std::string_view(header, kMagic.size()) != kMagic) return SetError(error, "not a bundle file (bad magic)");
  version_ = ReadU32(header + 8);
  if (version_ != kFormatVersion) return SetError(error, fmt::format("unsupported bundle format version {}", version_));
  uint32_t tableSize = ReadU32(header + 12);
  uint32_t tableCrc = ReadU32(header + 16);
  // Bounds the size before the buffer is allocated, so a corrupt field cannot ask for more than 64
  // MiB. fileSize_ is at least kHeaderSize here, so the subtraction cannot wrap.
  if (tableSize > kMaxTableSize || tableSize > fileSize_ - kHeaderSize)
    return SetError(error, "damaged bundle (table of contents out of bounds)");
  std::string table(tableSize, '\0');
  if (!ReadAt(kHeaderSize, tableSize, table.data())) return SetError(error, "cannot read the table of contents");
  if (Crc32(table) != tableCrc) return SetError(error, "damaged bundle (table of contents checksum mismatch)");

  Cursor in(table);
  uint32_t count = 0;
  if (!in.String(&name_) || name_.empty() || !in.U32(&count))
    return SetError(error, "damaged bundle (bad table header)");
  // Protects the reserve below from a corrupt count: with 240 bytes left, anything above 10
  // entries is refused.
  if (count > in.left() / kMinEntrySize) return SetError(error, "damaged bundle (entry count out of bounds)");
  const uint64_t payloadStart = kHeaderSize + tableSize;
  entries_.reserve(count);
  for (uint32_t i = 0; i < count; ++i) {
    BundleEntry e;
    if (!in.String(&e.name) || !in.String(&e.kind) || !in.U64(&e.offset) || !in.U64(&e.size) || !in.U32(&e.crc))
      return SetError(error, fmt::format("damaged bundle (entry {} truncated)", i));
    if (e.name.empty() || e.kind.empty()) return SetError(error, fmt::format("damaged bundle (entry {} unnamed)", i));
    if (e.offset < payloadStart || e.offset > fileSize_ || e.size > fileSize_ - e.offset)
      return SetError(error, fmt::format("damaged bundle (entry '{}' out of bounds)", e.name));
    // A name may occur once per kind, so it maps to a list. The index i is the place e will take
    // in entries_, because a bad entry ends the parse instead of being skipped.
    std::vector<uint32_t>& sameName = byName_[e.name];
    for (uint32_t other : sameName)
      if (entries_[other].kind == e.kind)
        return SetError(error, fmt::format("damaged bundle (entry '{}' of kind {} twice)", e.name, e.kind));
    sameName.push_back(i);
    entries_.push_back(std::move(e));
  }
  return true;
}

const std::vector<uint32_t>& BundleFile::Find(std::string_view name) const {
  // Gives a miss something to refer to that outlives the call.
  static const std::vector<uint32_t> kNone;
  auto it = byName_.find(name);
  return it == byName_.end() ? kNone : it->second;
}

std::optional<std::string> BundleFile::ReadPayload(size_t index, std::string* error) const {
  if (index >= entries_.size()) {
    SetError(error, "no such entry");
    return std::nullopt;
  }
  const BundleEntry& e = entries_[index];
  std::string data(e.size, '\0');
  if (!ReadAt(e.offset, e.size, data.data())) {
    SetError(error, "cannot read the payload");
    return std::nullopt;
  }
  if (Crc32(data) != e.crc) {
    SetError(error, "damaged payload (checksum mismatch)");
    return std::nullopt;
  }
  return data;
}

}  // namespace engine
