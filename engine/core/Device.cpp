/*
 * Turns a device's settings into its storage and package paths, worked out once at construction
 * and handed out by the getters afterwards. Package reads go through the fs functions, which treat
 * an archive entry and a loose file alike, so callers need not know which kind of package they
 * have.
 */
#include "engine/core/Device.h"

#include "engine/core/FileUtil.h"

namespace engine {

std::string_view RuntimePlatformName(RuntimePlatform p) {
  switch (p) {
    case RuntimePlatform::Android: return "Android";
    case RuntimePlatform::Ios: return "Ios";
    case RuntimePlatform::Linux: return "Linux";
  }
  return "Unknown";
}

// The parameter has been moved from by the time the body runs, so r and id must refer to
// settings_. Paths are only joined as text; no folder is created here.
Device::Device(DeviceSettings settings) : settings_(std::move(settings)) {
  const std::string& r = settings_.root;
  const std::string& id = settings_.identifier;
  switch (settings_.platform) {
    case RuntimePlatform::Android:
      persistentDataPath_ = r + "/Android/data/" + id + "/files";
      cachePath_ = r + "/Android/data/" + id + "/cache";
      packageContentPath_ = "jar:file://" + settings_.package + "!/assets";
      privatePath_ = r + "/data/data/" + id;
      break;
    case RuntimePlatform::Ios:
      persistentDataPath_ = r + "/Documents";
      cachePath_ = r + "/Library/Caches";
      packageContentPath_ = settings_.package + "/assets";
      privatePath_ = r + "/Library/Preferences";
      break;
    case RuntimePlatform::Linux:
      persistentDataPath_ = r + "/data";
      cachePath_ = r + "/cache";
      packageContentPath_ = settings_.package + "/assets";
      privatePath_ = r + "/prefs";
      break;
  }
}

std::string Device::androidStoragePath() const { return isAndroid() ? settings_.root + "/Android" : std::string(); }

std::optional<std::string> Device::ReadPackageFile(const std::string& relative) const {
  // With package "/x/base.apk", "bin/scenes/Boot.json" becomes
  // "/x/base.apk!/bin/scenes/Boot.json".
  if (isAndroid()) return fs::ReadFile(settings_.package + "!/" + relative);
  return fs::ReadFile(settings_.package + "/" + relative);
}

bool Device::PackageReadable() const {
  if (isAndroid()) return PackageArchive::Open(settings_.package) != nullptr;
  return fs::IsDirectory(settings_.package);
}

}  // namespace engine
