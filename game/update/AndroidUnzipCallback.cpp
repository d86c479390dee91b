/*
 * Keeps two counters and two flags that one thread writes while another reads them. OnUnzipBefore
 * fixes the total, OnPostUnzipEntry adds each reported entry's uncompressed size, and OnUnzipAfter
 * marks the end; Percent only divides what is there.
 */
#include "game/update/AndroidUnzipCallback.h"

#include "engine/archive/ZipReader.h"

#include <algorithm>
#include <exception>
#include <limits>

namespace LuaFramework {

AndroidUnzipCallback::AndroidUnzipCallback(std::string archive) : archive_(std::move(archive)) {}

void AndroidUnzipCallback::OnUnzipBefore(int64_t size) {
  _count = 0;
  _size = archive_.empty() ? size : UncompressedSize(archive_, size);
  IsCompleted = false;
}

bool AndroidUnzipCallback::OnPreUnzipEntry(const engine::ZipEntry&) { return true; }

void AndroidUnzipCallback::OnPostUnzipEntry(const engine::ZipEntry& entry, bool result) {
  // Error is raised by a failed entry and a later success does not lower it. The size counts
  // either way, so the percentage keeps moving.
  if (!result) Error = true;
  _count.fetch_add(entry.size > 0 ? entry.size : 0);
}

void AndroidUnzipCallback::OnUnzipAfter() { IsCompleted = true; }

float AndroidUnzipCallback::Percent() const {
  int64_t size = _size;
  if (size <= 0) return IsCompleted ? 1.0f : 0.0f;
  return std::min(1.0f, static_cast<float>(_count) / static_cast<float>(size));
}

int64_t AndroidUnzipCallback::UncompressedSize(const std::string& archive, int64_t fallback) {
  try {
    engine::ZipReader reader(archive, "");
    if (!reader.Indexed()) return fallback;
    // The sum saturates: once it would pass the int64 maximum it stays there instead of
    // overflowing.
    int64_t total = 0;
    // Counted as OnPostUnzipEntry counts: every entry but directories.
    for (const auto& record : reader.entries())
      if (record.entry.type != engine::ZipEntry::Type::Directory && record.entry.size > 0)
        total = record.entry.size > std::numeric_limits<int64_t>::max() - total ? std::numeric_limits<int64_t>::max()
                                                                                : total + record.entry.size;
    return total;
  } catch (const std::exception&) {
    return fallback;
  }
}

}  // namespace LuaFramework
