#pragma once
// The emulated device the application runs on: platform, identity, storage
// layout, screen and network. Tests build devices in temporary folders.
//
// Storage layout below the device root R, for application identifier I:
//   Android  persistent data  R/Android/data/I/files
//            cache            R/Android/data/I/cache
//            expansion files  R/Android/obb/I/
//            private storage  R/data/data/I/          (preferences)
//            package          an .apk zip; "assets/" is the content root,
//                             "bin/" holds the built-in scenes and resources
//   iOS      persistent data  R/Documents
//            cache            R/Library/Caches
//            private storage  R/Library/Preferences
//            package          a folder with the same "assets/" and "bin/"

#include "engine/core/PackageArchive.h"

#include <memory>
#include <optional>
#include <string>

namespace engine {

enum class RuntimePlatform { Android, Ios, Linux };
std::string_view RuntimePlatformName(RuntimePlatform p);

enum class NetworkReachability {
  NotReachable = 0,
  ReachableViaCarrierDataNetwork = 1,
  ReachableViaLocalAreaNetwork = 2
};

struct DeviceSettings {
  RuntimePlatform platform = RuntimePlatform::Android;
  std::string identifier = "com.game417.client";
  std::string version = "1.0.0";
  int versionCode = 1;
  int wordSize = 64;    // of the running process
  std::string root;     // device storage root
  std::string package;  // the .apk (Android) or the package folder (iOS)
  int screenWidth = 1280;
  int screenHeight = 720;
  float dpi = 320.0f;
  NetworkReachability reachability = NetworkReachability::ReachableViaLocalAreaNetwork;
};

class Device {
 public:
  explicit Device(DeviceSettings settings);

  const DeviceSettings& settings() const { return settings_; }
  RuntimePlatform platform() const { return settings_.platform; }
  bool isAndroid() const { return settings_.platform == RuntimePlatform::Android; }

  const std::string& persistentDataPath() const { return persistentDataPath_; }
  const std::string& temporaryCachePath() const { return cachePath_; }
  // Package content root: "jar:file://<apk>!/assets" on Android, "<pkg>/assets" on iOS.
  const std::string& packageContentPath() const { return packageContentPath_; }
  // The installed package: the .apk path on Android, the folder on iOS.
  const std::string& dataPath() const { return settings_.package; }
  const std::string& privateStoragePath() const { return privatePath_; }
  // R/Android on Android (parent of "obb/"), "" elsewhere.
  std::string androidStoragePath() const;

  // A file of the package outside the content root ("bin/scenes/Boot.json").
  std::optional<std::string> ReadPackageFile(const std::string& relative) const;
  // Whether the package exists and can be read.
  bool PackageReadable() const;

  // Screen and input settings the application may change.
  int screenWidth() const { return settings_.screenWidth; }
  int screenHeight() const { return settings_.screenHeight; }
  float dpi() const { return settings_.dpi; }
  // The host's window was resized: canvases and cameras follow from the next
  // frame on. Sizes below one pixel are ignored.
  void SetScreenSize(int width, int height) {
    if (width < 1 || height < 1) return;
    settings_.screenWidth = width;
    settings_.screenHeight = height;
  }
  int sleepTimeout = -2;  // SystemSetting: -2 follows the system, -1 never sleeps
  bool multiTouchEnabled = true;
  int targetFrameRate = -1;  // -1: the platform default (30 on mobile)
  NetworkReachability reachability() const { return settings_.reachability; }
  void set_reachability(NetworkReachability r) { settings_.reachability = r; }

 private:
  DeviceSettings settings_;
  std::string persistentDataPath_;
  std::string cachePath_;
  std::string packageContentPath_;
  std::string privatePath_;
};

}  // namespace engine
