#pragma once
// LuaHelper: the managers for scripts and two relays of data to script
// functions. The managers come back as the components registered with the
// facade (null while none is); the binding gives them their script class.

#include "engine/core/Component.h"
#include "engine/script/ScriptFunction.h"
#include "engine/script/ScriptTable.h"
#include "engine/script/ScriptVM.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace LuaFramework {

class LuaHelper {
 public:
  using Func = std::shared_ptr<engine::script::ScriptFunction>;

  // The runtime type of a script name, qualified ("LuaFramework.Util") or not
  // ("Util"): the class table vm registered under it, or nothing.
  static std::optional<engine::script::ScriptTable> GetType(engine::script::ScriptVM& vm, const std::string& classname);
  static engine::Component* GetPanelManager();
  static engine::Component* GetResManager();
  static engine::Component* GetNetManager();
  static engine::Component* GetMusicManager();
  // Calls func with the bytes, then logs "OnCallLuaFunc length:>>" + length.
  static void OnCallLuaFunc(const std::vector<uint8_t>& data, const Func& func);
  // Logs "OnJsonCallback data:>>" + data + " lenght:>>" + length, then calls func.
  static void OnJsonCallFunc(const std::string& data, const Func& func);
};

}  // namespace LuaFramework
