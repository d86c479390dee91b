// LuaFramework.LuaHelper: the managers by their own script classes, and the
// relays of data to script functions.

#include "engine/script/ScriptClass.h"
#include "game/audio/MusicManager.h"
#include "game/resources/ResourceManager.h"
#include "game/scripting/LuaHelper.h"
#include "game/scripting/bind/LuaBinder.h"
#include "game/ui/panels/PanelManager.h"

namespace LuaFramework {
namespace {
using Func = std::optional<LuaHelper::Func>;
}  // namespace

// Registers the helper's static functions on the VM's script class, adapting types on the way.
// Manager getters that return a base pointer are cast down so scripts receive the manager's own
// class; a missing manager or one of another type becomes null. GetType keeps a reference to vm,
// so the VM must outlive the registered function.
void BindLuaHelper(engine::script::ScriptVM& vm) {
  vm.Class<LuaHelper>("LuaFramework.LuaHelper")
      .Function("GetType", [&vm](std::optional<std::string> name) { return LuaHelper::GetType(vm, name.value_or("")); })
      .Function("GetPanelManager", [] { return dynamic_cast<PanelManager*>(LuaHelper::GetPanelManager()); })
      .Function("GetResManager", [] { return dynamic_cast<ResourceManager*>(LuaHelper::GetResManager()); })
      .Function("GetNetManager", [] { return LuaHelper::GetNetManager(); })
      .Function("GetMusicManager", [] { return dynamic_cast<MusicManager*>(LuaHelper::GetMusicManager()); })
      .Function("OnCallLuaFunc",
                [](std::vector<uint8_t> data, Func func) { LuaHelper::OnCallLuaFunc(data, func.value_or(nullptr)); })
      .Function("OnJsonCallFunc", [](std::optional<std::string> data, Func func) {
        // Nil arguments are accepted: nil data arrives as an empty string and a nil function as a
        // null pointer.
        LuaHelper::OnJsonCallFunc(data.value_or(""), func.value_or(nullptr));
      });
}

}  // namespace LuaFramework
