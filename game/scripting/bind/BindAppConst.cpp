// LuaFramework.AppConst: the fixed numbers scripts see, the string constants and
// path roots (read-only), and the settings (readable and writable; native code
// reads what a script writes).

#include "engine/script/ScriptClass.h"
#include "game/framework/AppConst.h"
#include "game/framework/BuildSettings.h"
#include "game/scripting/bind/LuaBinder.h"

namespace LuaFramework {
namespace {

// A path root: absent on a platform other than Android and iOS.
template <const std::string& (*Root)()>
std::optional<std::string> PathRoot() {
  if (!AppConst::HasPathRoots()) return std::nullopt;
  return Root();
}

}  // namespace

void BindAppConst(engine::script::ScriptVM& vm) {
  vm.Class<AppConst>("LuaFramework.AppConst")
      // Scripts read these numbers, whatever the native constants say.
      .Constant("DebugMode", 1)
      .Constant("LuaBundleMode", 0)
      .Constant("TimerInterval", 1)
      .Constant("GameFrameRate", 30)
      .StaticProperty("AppName", [] { return std::string(AppConst::AppName); })
      .StaticProperty("ExtName", [] { return std::string(AppConst::ExtName); })
      .StaticProperty("RetargetFile", [] { return std::string(AppConst::RetargetFile); })
      .StaticProperty("RetargetKey", [] { return std::string(AppConst::RetargetKey); })
      .StaticProperty("SubPath", &PathRoot<&AppConst::SubPath>)
      .StaticProperty("AppContentPath", &PathRoot<&AppConst::AppContentPath>)
      .StaticProperty("AppDataPath", &PathRoot<&AppConst::AppDataPath>)
      .StaticProperty("AppContentUrl", &PathRoot<&AppConst::AppContentUrl>)
      .StaticProperty("AppDataUrl", &PathRoot<&AppConst::AppDataUrl>)
      // The game and mine server addresses (build settings; read-only).
      .StaticProperty("GameHost", [] { return BuildSettings::Get(BuildSettings::kGameHost); })
      .StaticProperty("MineHost", [] { return BuildSettings::Get(BuildSettings::kMineHost); })
      .StaticVariable("PubVer", &AppConst::PubVer)
      .StaticVariable("WebUrl", &AppConst::WebUrl)
      .StaticVariable("CheckUrl", &AppConst::CheckUrl)
      .StaticVariable("logFlag", &AppConst::logFlag)
      .StaticVariable("needUpdate", &AppConst::needUpdate)
      .StaticVariable("AppStoreCheck", &AppConst::AppStoreCheck)
      .StaticVariable("Abp", &AppConst::Abp)
      .StaticVariable("CenterUrl", &AppConst::CenterUrl)
      .StaticVariable("DeclareUrl", &AppConst::DeclareUrl);
}

}  // namespace LuaFramework
