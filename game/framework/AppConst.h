#pragma once
// Application constants, the settings that the version check writes and scripts
// may change, and the platform's directory roots. Everything is computed on first
// access from the running device; the roots never change afterwards.

#include <optional>
#include <string>

namespace LuaFramework {

class AppConst {
 public:
  // Constants.
  static constexpr bool DebugMode = false;
  static constexpr bool LuaBundleMode = false;
  static constexpr int TimerInterval = 1;
  static constexpr int GameFrameRate = 30;
  static constexpr const char* AppName = "417";
  static constexpr const char* ExtName = ".assetbundle";
  static constexpr const char* RetargetFile = "retarget";
  static constexpr const char* RetargetKey = "downloads";

  // Settings (readable and writable).
  static std::string& PubVer();
  // The content server address this start uses, set by the version check (the check file's
  // address, or the ContentUrl build setting when the file switches that on); absent: no update.
  static std::optional<std::string>& WebUrl();
  static std::string& CheckUrl();
  static bool& logFlag();
  static bool& needUpdate();
  static bool& AppStoreCheck();
  static bool& Abp();
  static std::string& CenterUrl();
  static std::string& DeclareUrl();

  // Path roots, each ending with "/". Absent (empty, HasPathRoots() false) on a
  // platform other than Android and iOS.
  static bool HasPathRoots();
  static const std::string& SubPath();
  static const std::string& AppContentPath();
  // The package's content root as a URL the web requests read (jar:file://...!/assets/ on
  // Android): where packaged files are, not a server.
  static const std::string& AppContentUrl();
  static const std::string& AppDataPath();
  static const std::string& AppDataUrl();

  // The default check server address: "http://" + check host + "/417/".
  static std::string DefaultCheckUrl();

  // Forgets everything computed so the next access starts over (a test that
  // changes devices within one process).
  static void ResetForNewDevice();
};

}  // namespace LuaFramework
