/*
 * Reads one zip entry as a stream of uncompressed bytes and checks it on the way. The constructor
 * finds the data behind the local header, tests the password and prepares the inflater. Read then
 * draws input through Fill, which also decrypts, and passes it on either as stored or through
 * inflate. Count tracks size and CRC of all output, and Finish compares them with the directory's
 * values. Callers should read until 0 comes back, because the final check may only happen in that
 * call.
 */
#include "engine/archive/ZipEntryStream.h"

#include "engine/archive/ZipCrypto.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <system_error>

namespace engine {

namespace {

constexpr uint32_t kLocalSignature = 0x04034b50;
constexpr size_t kLocalSize = 30;
constexpr size_t kInputSize = 64 * 1024;
constexpr size_t kCryptHeaderSize = 12;

uint16_t U16(const unsigned char* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
uint32_t U32(const unsigned char* p) { return U16(p) | static_cast<uint32_t>(U16(p + 2)) << 16; }

}  // namespace

ZipEntryStream::ZipEntryStream(int fd, const ZipCentralDirectory::Record& record, const std::string& password,
                               const std::string& path)
    : fd_(fd), record_(record), path_(path) {
  if (!record.Decodable()) Fail("unsupported compression or encryption");
  unsigned char local[kLocalSize];
  if (ReadRaw(local, kLocalSize, record.localHeader) != kLocalSize) Fail("truncated local header");
  if (U32(local) != kLocalSignature) Fail("bad local header");
  // The name and extra lengths come from the local header, since its extra field can differ in
  // length from the central directory's.
  offset_ = record.localHeader + kLocalSize + U16(local + 26) + U16(local + 28);
  remaining_ = static_cast<uint64_t>(std::max<int64_t>(record.entry.compressedSize, 0));

  if (record.encrypted()) {
    if (password.empty()) Fail("encrypted entry and no password given");
    crypto_ = std::make_unique<ZipCrypto>(password);
    unsigned char header[kCryptHeaderSize];
    if (remaining_ < kCryptHeaderSize || ReadRaw(header, kCryptHeaderSize, offset_) != kCryptHeaderSize) {
      Fail("truncated encryption header");
    }
    // The encryption header counts towards the compressed size but is not entry data, so it is
    // taken off here.
    offset_ += kCryptHeaderSize;
    remaining_ -= kCryptHeaderSize;
    // Writers that stream an entry do not know its CRC when the header goes
    // out, so for entries with a data descriptor the check byte is the high
    // byte of the stored time instead.
    unsigned char check = record.streamed() ? static_cast<unsigned char>(record.dosTime >> 8)
                                            : static_cast<unsigned char>(record.crc >> 24);
    // Only one byte is compared, so about one wrong password in 256 gets past this test; the
    // inflater or the final CRC check then has to catch it.
    if (crypto_->DecryptHeader(header) != check) Fail("incorrect password");
  }
  in_ = std::make_unique_for_overwrite<unsigned char[]>(kInputSize);
  if (record.method == 8) {
    z_.emplace();
    std::memset(&*z_, 0, sizeof(z_stream));
    // Negative window bits select raw deflate, because zip entries carry no zlib header or
    // trailer.
    if (inflateInit2(&*z_, -MAX_WBITS) != Z_OK) {
      z_.reset();
      Fail("cannot start inflating");
    }
  } else if (record.entry.size >= 0 && remaining_ != static_cast<uint64_t>(record.entry.size)) {
    // Stored data must match the entry's size once the encryption header is gone: an encrypted
    // entry of 112 compressed bytes holds 100.
    Fail("stored size differs from the entry's size");
  }
}

ZipEntryStream::~ZipEntryStream() {
  if (z_) inflateEnd(&*z_);
}

void ZipEntryStream::Fail(const std::string& what) const {
  throw std::runtime_error("cannot read " + record_.entry.name + " in " + path_ + ": " + what);
}

// Returns fewer bytes than asked for only at the end of the file, so callers compare the result
// with the size they wanted.
size_t ZipEntryStream::ReadRaw(unsigned char* data, size_t size, uint64_t offset) const {
  size_t got = 0;
  while (got < size) {
    ssize_t n = ::pread(fd_, data + got, size - got, static_cast<off_t>(offset + got));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) throw std::system_error(errno, std::generic_category(), "cannot read " + path_);
    if (n == 0) break;
    got += static_cast<size_t>(n);
  }
  return got;
}

// Replaces the whole input buffer, so it is called only once inAt_ has reached inSize_. False
// means that the entry's compressed bytes are used up.
bool ZipEntryStream::Fill() {
  if (remaining_ == 0) return false;
  size_t want = static_cast<size_t>(std::min<uint64_t>(remaining_, kInputSize));
  size_t got = ReadRaw(in_.get(), want, offset_);
  if (got < want) Fail("truncated data");
  // Each byte passes through the cipher exactly once and in file order, as its running keys
  // require.
  if (crypto_) crypto_->Decrypt(in_.get(), got);
  offset_ += got;
  remaining_ -= got;
  inAt_ = 0;
  inSize_ = got;
  return true;
}

// Throws as soon as the output would exceed the declared size, before adding to the totals.
void ZipEntryStream::Count(const char* data, size_t size) {
  uint64_t declared = static_cast<uint64_t>(std::max<int64_t>(record_.entry.size, 0));
  if (produced_ + size > declared) Fail("more data than the declared " + std::to_string(declared) + " bytes");
  produced_ += size;
  crc_ = crc32_z(crc_, reinterpret_cast<const Bytef*>(data), size);
}

void ZipEntryStream::Finish() {
  ended_ = true;
  if (record_.entry.size >= 0 && produced_ != static_cast<uint64_t>(record_.entry.size)) {
    Fail("less data than the declared " + std::to_string(record_.entry.size) + " bytes");
  }
  if (crc_ != record_.crc) Fail("bad CRC");
}

size_t ZipEntryStream::Read(char* buffer, size_t size) {
  if (ended_ || size == 0) return 0;
  if (!z_) {
    // The direct path needs an empty buffer, or bytes already fetched and decrypted would be
    // skipped.
    if (inAt_ == inSize_ && size >= kInputSize && remaining_ > 0) {
      // Large reads of stored bytes go straight into the caller's buffer.
      size_t want = static_cast<size_t>(std::min<uint64_t>(remaining_, size));
      size_t got = ReadRaw(reinterpret_cast<unsigned char*>(buffer), want, offset_);
      if (got < want) Fail("truncated data");
      if (crypto_) crypto_->Decrypt(reinterpret_cast<unsigned char*>(buffer), got);
      offset_ += got;
      remaining_ -= got;
      Count(buffer, got);
      return got;
    }
    if (inAt_ == inSize_ && !Fill()) {
      // For stored data the size and CRC are checked here, in the call after the one that
      // delivered the last bytes.
      Finish();
      return 0;
    }
    size_t n = std::min(size, inSize_ - inAt_);
    Count(reinterpret_cast<const char*>(in_.get() + inAt_), n);
    std::memcpy(buffer, in_.get() + inAt_, n);
    inAt_ += n;
    return n;
  }
  z_stream& z = *z_;
  z.next_out = reinterpret_cast<Bytef*>(buffer);
  // The declared size plus one byte bounds the output, so excess shows without
  // inflating all of it.
  uint64_t declared = static_cast<uint64_t>(std::max<int64_t>(record_.entry.size, 0));
  // With 100 bytes declared and 90 produced, at most 11 are asked for. At 100 produced the limit
  // is still 1, which gives excess data room to appear. The inner min keeps the subtraction from
  // wrapping.
  size_t limit = static_cast<size_t>(std::min<uint64_t>(size, declared - std::min(declared, produced_) + 1));
  // Repeats until there is some output, because a return of 0 would tell the caller that the entry
  // has ended.
  while (z.next_out == reinterpret_cast<Bytef*>(buffer)) {
    if (inAt_ == inSize_ && !Fill()) Fail("truncated deflate data");
    z.next_in = in_.get() + inAt_;
    z.avail_in = static_cast<uInt>(inSize_ - inAt_);
    // The cap keeps the value within zlib's 32-bit counter.
    z.avail_out = static_cast<uInt>(std::min<size_t>(limit, 1u << 30));
    int rc = inflate(&z, Z_NO_FLUSH);
    // Input that inflate did not take stays in the buffer for the next round or the next Read.
    inAt_ = inSize_ - z.avail_in;
    size_t n = static_cast<size_t>(z.next_out - reinterpret_cast<Bytef*>(buffer));
    if (n > 0) Count(buffer, n);
    if (rc == Z_STREAM_END) {
      Finish();
      return n;
    }
    // Here inflate has merely run out of input, so the loop goes round to refill the buffer.
    if (rc == Z_BUF_ERROR && z.avail_in == 0) continue;
    if (rc != Z_OK) Fail(std::string("bad deflate data") + (z.msg ? std::string(" (") + z.msg + ")" : ""));
  }
  return static_cast<size_t>(z.next_out - reinterpret_cast<Bytef*>(buffer));
}

}  // namespace engine
