#pragma once
// Progress of the expansion archive's unzip. The unzip calls it on its
// background task; the update routine polls Error, IsCompleted and Percent()
// once per frame on the main thread, so every field is atomic.

#include "game/data/IUnzipCallback.h"

#include <atomic>
#include <cstdint>
#include <string>

namespace LuaFramework {

class AndroidUnzipCallback : public IUnzipCallback {
 public:
  // With the archive's path, the total is what its entries inflate to, the
  // measure of _count; without, it is the length the unzip reports.
  explicit AndroidUnzipCallback(std::string archive = {});

  std::atomic<int64_t> _count{0};  // uncompressed bytes written so far
  std::atomic<int64_t> _size{0};   // the total those bytes count towards
  std::atomic<bool> Error{false};
  std::atomic<bool> IsCompleted{false};

  void OnUnzipBefore(int64_t size) override;
  bool OnPreUnzipEntry(const engine::ZipEntry& entry) override;
  void OnPostUnzipEntry(const engine::ZipEntry& entry, bool result) override;
  void OnUnzipAfter() override;
  // _count / _size, at most 1; with nothing to inflate, 0 until completed and
  // 1 then.
  float Percent() const;

  // The sum of the uncompressed sizes of the archive's entries, from its
  // central directory; fallback when it has none that can be read.
  static int64_t UncompressedSize(const std::string& archive, int64_t fallback);

 private:
  std::string archive_;
};

}  // namespace LuaFramework
