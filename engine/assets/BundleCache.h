#pragma once
// The bundle cache: bundle files kept by content hash, one file per hash under
// a folder of the device's cache directory. A file is stored only when its
// bytes have that hash, so an entry is the bundle it claims to be. Safe to use
// from the background thread (plain file operations, atomic writes).

#include "engine/assets/Hash128.h"

#include <string>
#include <string_view>

namespace engine {

class BundleCache {
 public:
  // The cache of the running device: Application::temporaryCachePath() + "/bundles".
  static BundleCache Default();
  explicit BundleCache(std::string root) : root_(std::move(root)) {}

  const std::string& root() const { return root_; }
  std::string PathFor(const Hash128& hash) const { return root_ + "/" + hash.ToString(); }
  bool Contains(const Hash128& hash) const;
  // Stores bytes under hash; false with *error set when the bytes do not have
  // that hash or cannot be written.
  bool Store(const Hash128& hash, std::string_view bytes, std::string* error = nullptr) const;
  bool Remove(const Hash128& hash) const;
  // Removes every cached bundle.
  bool Clear() const;

 private:
  std::string root_;
};

}  // namespace engine
