/*
 * Keeps bundles on disk in files named by the hash of their content. Store checks the bytes
 * against the hash before it writes, which is why Contains merely looks for the file.
 */
#include "engine/assets/BundleCache.h"

#include "engine/core/Application.h"
#include "engine/core/FileUtil.h"

namespace engine {

BundleCache BundleCache::Default() { return BundleCache(Application::temporaryCachePath() + "/bundles"); }

bool BundleCache::Contains(const Hash128& hash) const { return hash.isValid() && fs::Exists(PathFor(hash)); }

bool BundleCache::Store(const Hash128& hash, std::string_view bytes, std::string* error) const {
  // The all-zero test comes first, so a missing hash is refused without running MD5 over the
  // bytes.
  if (!hash.isValid() || Md5(bytes) != hash) {
    if (error) *error = "the bytes do not match the hash " + hash.ToString();
    return false;
  }
  if (!fs::CreateDirectories(root_)) {
    if (error) *error = "cannot create " + root_;
    return false;
  }
  return fs::WriteFileAtomic(PathFor(hash), bytes, error);
}

bool BundleCache::Remove(const Hash128& hash) const { return fs::RemoveAll(PathFor(hash)); }

bool BundleCache::Clear() const { return fs::RemoveAll(root_); }

}  // namespace engine
