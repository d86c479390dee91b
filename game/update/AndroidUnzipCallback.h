#pragma once
// Progress of the expansion archive's unzip. The unzip calls it on its
// background task; the update routine polls Error, IsCompleted and Percent()
// once per frame on the main thread, so every field is atomic.

#include "game/data/IUnzipCallback.h"

#include <atomic>
#include <cstdint>

namespace LuaFramework {

class AndroidUnzipCallback : public IUnzipCallback {
 public:
  std::atomic<int64_t> _count{0};  // uncompressed bytes written so far
  std::atomic<int64_t> _size{0};   // the archive's length
  std::atomic<bool> Error{false};
  std::atomic<bool> IsCompleted{false};

  void OnUnzipBefore(int64_t size) override;
  bool OnPreUnzipEntry(const engine::ZipEntry& entry) override;
  void OnPostUnzipEntry(const engine::ZipEntry& entry, bool result) override;
  void OnUnzipAfter() override;
  // _count / _size; 0 before the size is known.
  float Percent() const;
};

}  // namespace LuaFramework
