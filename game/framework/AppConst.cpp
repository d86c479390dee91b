/*
 * Keeps the settings and path roots in one per-device State, which every accessor except
 * DefaultCheckUrl reaches through S(). Building the State gives the settings their defaults and
 * derives the roots from the platform. Settings come back as mutable references, so assigning to
 * the result is how they are written, while the roots are const.
 */
#include "game/framework/AppConst.h"

#include "game/framework/PerDeviceState.h"

#include "engine/core/Application.h"
#include "game/framework/BuildSettings.h"

namespace LuaFramework {
namespace {

struct State {
  std::string pubVer = "1.00";
  std::optional<std::string> webUrl;
  // This reads BuildSettings while the State is being built, so the check host has to be available
  // before the first access to anything in the State, even a path.
  std::string checkUrl = AppConst::DefaultCheckUrl();
  bool logFlag = true;
  bool needUpdate = true;
  bool appStoreCheck = false;
  bool abp = false;
  std::string centerUrl;
  std::string declareUrl;

  bool hasRoots = false;
  std::string subPath, contentPath, contentUrl, dataPath, dataUrl;

  State() {
    // Settings first, then the roots from the engine's view of the device.
    using engine::Application;
    using engine::RuntimePlatform;
    RuntimePlatform platform = Application::platform();
    if (platform == RuntimePlatform::Ios) {
      subPath = "iOS";
      contentPath = Application::packageContentPath() + "/";
      contentUrl = "file://" + contentPath;
    } else if (platform == RuntimePlatform::Android) {
      subPath = "Android";
      contentPath = Application::dataPath() + "!/assets/";
      contentUrl = Application::packageContentPath() + "/";
    } else {
      return;
    }
    dataPath = Application::persistentDataPath() + "/";
    dataUrl = "file://" + dataPath;
    hasRoots = true;
  }
};

PerDeviceState<State> g_state;
State& S() { return g_state.Get(); }

}  // namespace

std::string AppConst::DefaultCheckUrl() {
  return "http://" + BuildSettings::Get(BuildSettings::kCheckHost) + "/" + AppName + "/";
}

std::string& AppConst::PubVer() { return S().pubVer; }
std::optional<std::string>& AppConst::WebUrl() { return S().webUrl; }
std::string& AppConst::CheckUrl() { return S().checkUrl; }
bool& AppConst::logFlag() { return S().logFlag; }
bool& AppConst::needUpdate() { return S().needUpdate; }
bool& AppConst::AppStoreCheck() { return S().appStoreCheck; }
bool& AppConst::Abp() { return S().abp; }
std::string& AppConst::CenterUrl() { return S().centerUrl; }
std::string& AppConst::DeclareUrl() { return S().declareUrl; }

bool AppConst::HasPathRoots() { return S().hasRoots; }
const std::string& AppConst::SubPath() { return S().subPath; }
const std::string& AppConst::AppContentPath() { return S().contentPath; }
const std::string& AppConst::AppContentUrl() { return S().contentUrl; }
const std::string& AppConst::AppDataPath() { return S().dataPath; }
const std::string& AppConst::AppDataUrl() { return S().dataUrl; }

void AppConst::ResetForNewDevice() { g_state.Reset(); }

}  // namespace LuaFramework
