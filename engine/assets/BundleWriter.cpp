/*
 * Collects named payloads and lays them out as one bundle in a string that BundleFile can parse.
 * Build completes the table before the header, because the header holds the table's size and
 * checksum, and then appends the payloads in the order their offsets were assigned.
 */
#include "engine/assets/BundleWriter.h"

#include "engine/assets/BundleFile.h"
#include "engine/assets/Hash128.h"

#include <stdexcept>

namespace engine {
namespace {

template <class T>
void PutInt(std::string& out, T v) {
  for (size_t i = 0; i < sizeof(T); ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

void PutString(std::string& out, std::string_view s) {
  // The length field is 16 bits wide; a longer string would have its length cut off and throw the
  // rest of the table out of step.
  if (s.size() > 0xFFFF) throw std::length_error("bundle name too long: " + std::string(s.substr(0, 64)));
  PutInt<uint16_t>(out, static_cast<uint16_t>(s.size()));
  out.append(s);
}

}  // namespace

void BundleWriter::Add(std::string assetName, std::string kind, std::string payload) {
  entries_.push_back({std::move(assetName), std::move(kind), std::move(payload)});
}

std::string BundleWriter::Build() const {
  // The table's size fixes where the payloads begin; it does not depend on the
  // offsets' values, so it is measured first.
  size_t tableSize = 2 + name_.size() + 4;
  // Must match the fields written below byte for byte, or each offset is wrong. A bundle "ui" with
  // one entry "a" of kind "b" gives 8 + 26 = 34, so its payload starts at 24 + 34 = 58.
  for (const Entry& e : entries_) tableSize += 2 + e.name.size() + 2 + e.kind.size() + 8 + 8 + 4;

  std::string table;
  table.reserve(tableSize);
  PutString(table, name_);
  PutInt<uint32_t>(table, static_cast<uint32_t>(entries_.size()));
  uint64_t offset = BundleFile::kHeaderSize + tableSize;
  for (const Entry& e : entries_) {
    PutString(table, e.name);
    PutString(table, e.kind);
    PutInt<uint64_t>(table, offset);
    PutInt<uint64_t>(table, e.payload.size());
    PutInt<uint32_t>(table, Crc32(e.payload));
    offset += e.payload.size();
  }

  std::string out(BundleFile::kMagic);
  PutInt<uint32_t>(out, BundleFile::kFormatVersion);
  PutInt<uint32_t>(out, static_cast<uint32_t>(table.size()));
  PutInt<uint32_t>(out, Crc32(table));
  PutInt<uint32_t>(out, 0);
  out += table;
  for (const Entry& e : entries_) out += e.payload;
  return out;
}

}  // namespace engine
