// LuaFramework.Util, the operations beside CallMethod: they join the class
// that BindUtil publishes. md5file returns the digest and the size.

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/script/ScriptClass.h"
#include "game/scripting/Util.h"
#include "game/scripting/bind/LuaBinder.h"

namespace LuaFramework {
namespace {
using Text = std::optional<std::string>;
// A script nil arrives as an empty optional and leaves as an empty string, so md5, md5file and
// GetFileText can be called with nil without a conversion error here; what an empty path yields is
// decided inside Util.
std::string S(const Text& t) { return t.value_or(std::string()); }
}  // namespace

// RegisterLuaTypes runs this after BindUtil, which supplies the constructor and CallMethod; the
// members here are added to that same class table.
void BindUtilSurface(engine::script::ScriptVM& vm) {
  // Members bound by address take their arguments exactly as Util declares them. A lambda stands
  // in where nil has to be accepted, and for NumberString, where it fixes the argument as a 64-bit
  // integer. NetAvailable and IsWifi are static properties, so scripts read them without call
  // brackets.
  vm.Class<Util>("LuaFramework.Util")
      .Function("GetTime", &Util::GetTime)
      .Function("md5", [](Text source) { return Util::md5(S(source)); })
      .Function("md5file", [](Text file) { return Util::md5file(S(file)); })
      .Function("ClearMemory", &Util::ClearMemory)
      .Function("ClearCache", &Util::ClearCache)
      .Function("NetStatus", &Util::NetStatus)
      .Function("Shutdown", &Util::Shutdown)
      .Function("NumberString", [](int64_t size) { return Util::NumberString(size); })
      .Function("FillAmountChangeValue", &Util::FillAmountChangeValue)
      .Function("ClearChild", &Util::ClearChild)
      .Function("StartDotweenAnimation", &Util::StartDotweenAnimation)
      .Function("PauseDotweenAnimation", &Util::PauseDotweenAnimation)
      .Function("LoadShaderMaterial", &Util::LoadShaderMaterial)
      .Function("ButtonOnOff", &Util::ButtonOnOff)
      .Function("ImageOnOff", &Util::ImageOnOff)
      .Function("SetSpineOrder", &Util::SetSpineOrder)
      .Function("GetFileText", [](Text path) { return Util::GetFileText(S(path)); })
      .Function("SetTextColor", &Util::SetTextColor)
      .Function("SetTextAlignment", &Util::SetTextAlignment)
      .Function("SetLayoutElementPreferredHeight", &Util::SetLayoutElementPreferredHeight)
      .Function("GrayAndCancelClick", &Util::GrayAndCancelClick)
      .Function("GetContSizeImmediate", &Util::GetContSizeImmediate)
      .Function("ConvertPosBetweenCam", &Util::ConvertPosBetweenCam)
      .StaticProperty("NetAvailable", &Util::NetAvailable)
      .StaticProperty("IsWifi", &Util::IsWifi);
}

}  // namespace LuaFramework
