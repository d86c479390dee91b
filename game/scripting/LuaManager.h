#pragma once
// Owns the one script VM of the application (registered as "LuaManager").
//
// The VM is created when the manager is created, with the native libraries and
// every class exposed to scripts; InitStart points it at the script directories,
// runs the layer's base script and the scripts' "Main", and attaches the frame
// beats. Scene loads, pause and quit are forwarded to the global script
// functions "OnLevelWasLoaded", "OnApplicationPause" and "OnApplicationQuit".
// Main thread only.
//
// Script directories, in search order (see ScriptDirectories):
//   1. LuaConst.luaResDir   data dir + "/Android/Lua64" (or "Lua32")
//   2. data dir + "/Lua64"  (or "Lua32"), where the resource extraction and the
//      remote update write the script files under the names of the resource list
// The first is the documented script directory and wins when both hold a file;
// the second is where the files of a device actually are.

#include "engine/core/Object.h"
#include "engine/core/TypeName.h"
#include "engine/script/FrameBeat.h"
#include "engine/script/ScriptFunction.h"
#include "engine/script/ScriptTable.h"
#include "engine/script/ScriptVM.h"
#include "game/framework/Base.h"
#include "game/framework/ManagerName.h"

#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace LuaFramework {

class LuaManager : public Manager {
  ENGINE_TYPE(LuaManager)

 public:
  using ScriptValue = engine::script::ScriptValue;

  ~LuaManager() override;

  void Awake() override;
  void OnDestroy() override;
  void OnApplicationPause(bool paused) override;
  void OnApplicationQuit() override;

  // Recreates the VM when it is absent, adds the script directories, starts the
  // VM and calls "Main", then attaches the frame beats. Throws ScriptError when
  // a script fails (Main included), or what the VM's creation threw.
  void InitStart();
  // Calls the function at a dotted path with args; its results, or nothing when
  // the VM is absent or the function is missing (logged). Throws ScriptError.
  // Inline: the socket events of every frame come through here.
  std::optional<std::vector<ScriptValue>> CallFunction(std::string_view funcName, std::span<const ScriptValue> args) {
    if (!_lua) return std::nullopt;
    return _lua->CallFunction(funcName, args);
  }
  // The same for module + "." + func (an empty module names nothing).
  std::optional<std::vector<ScriptValue>> CallFunction(std::string_view module, std::string_view func,
                                                       std::span<const ScriptValue> args) {
    if (!_lua) return std::nullopt;
    return _lua->CallFunction(module, func, args);
  }
  // Lookups by dotted path; empty when the VM is absent or the path does not
  // resolve (logged).
  engine::script::ScriptFunction GetFunction(std::string_view fullName);
  engine::script::ScriptTable GetTable(std::string_view fullName);
  // Runs one script file found on the search path. Throws ScriptError.
  void DoFile(std::string_view filename);
  // The VM, or null when absent.
  engine::script::ScriptVM* GetLuaState() { return _lua.get(); }
  // A full collection cycle of the VM.
  void LuaGC();
  // Releases the hooks, stops the frame beats and closes the VM.
  void Close();

  // The directories InitStart adds to the search path, in order.
  static std::vector<std::string> ScriptDirectories();
  // The system's own registrations, run first whenever a VM is created; set
  // once by the system's top level (RegisterGameTypes), which knows the classes.
  static void SetSystemBindings(std::function<void(engine::script::ScriptVM&)> bind);
  // Registrations run after the system's own whenever a VM is created (tools
  // and tests add their own classes this way).
  static void AddBindings(std::function<void(engine::script::ScriptVM&)> bind);
  static void ClearBindings();

 private:
  void EnsureLuaState(const char* stage);
  void OpenLibs();
  void InitLuaPath();
  void StartMain();
  void StartLooper();
  void OnLevelLoaded(int buildIndex);
  void OnAppPause(bool paused);
  // Runs a hook called by the engine; a script error is logged there, as the
  // engine does for any failing callback.
  template <class Fn>
  void EngineHook(const char* name, Fn&& fn);

  engine::script::ScriptVM::Ptr _lua;
  engine::Ref<engine::script::FrameBeat> _loop;
  engine::script::ScriptFunction levelLoaded;
  engine::script::ScriptFunction appPause;
  int sceneLoadedId_ = 0;
};

inline LuaManager* Base::GetLuaManager() { return Cached(lua_, ManagerName::Lua); }

}  // namespace LuaFramework
