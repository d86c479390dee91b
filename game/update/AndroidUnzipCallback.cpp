/*
 * Counts finished entries against the total given at the start, and flags failure and completion.
 */
#include "game/update/AndroidUnzipCallback.h"

namespace LuaFramework {

void AndroidUnzipCallback::OnUnzipBefore(int64_t size) {
  _count = 0;
  _size = size;
  IsCompleted = false;
}

bool AndroidUnzipCallback::OnPreUnzipEntry(const engine::ZipEntry&) { return true; }

void AndroidUnzipCallback::OnPostUnzipEntry(const engine::ZipEntry& entry, bool result) {
  if (!result) Error = true;
  _count.fetch_add(entry.size > 0 ? entry.size : 0);
}

void AndroidUnzipCallback::OnUnzipAfter() { IsCompleted = true; }

float AndroidUnzipCallback::Percent() const {
  // One read serves both the test and the division, so a change on the other thread cannot slip a
  // zero in between.
  int64_t size = _size;
  return size > 0 ? static_cast<float>(_count) / static_cast<float>(size) : 0.0f;
}

}  // namespace LuaFramework
