/*
 * Creates, starts and closes the script VM and forwards engine events to it. EnsureLuaState builds
 * the VM in Awake, and again in InitStart if it was closed in between; InitStart then adds the
 * search paths, starts the VM, runs Main and attaches the frame beat, in that order. Scene loads
 * and pauses go through functions cached by StartMain, so they reach no script before it has run.
 * Close releases those functions and stops the beat before it drops the VM they depend on.
 */
#include "game/scripting/LuaManager.h"

#include "engine/core/Application.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/script/ScriptRoutines.h"
#include "game/framework/LuaConst.h"
#include "game/scripting/Util.h"

#include <fmt/format.h>

#include <array>
#include <chrono>

namespace LuaFramework {

using engine::Log;
using engine::script::ScriptError;
using engine::script::ScriptFunction;
using engine::script::ScriptTable;
using engine::script::ScriptValue;
using engine::script::ScriptVM;

namespace {
// A function-local static is built on first use, so bindings can be registered even during static
// initialization. The list is shared by all managers and outlives a VM, so a recreated VM gets the
// same registrations.
std::vector<std::function<void(ScriptVM&)>>& ExtraBindings() {
  static std::vector<std::function<void(ScriptVM&)>> bindings;
  return bindings;
}
std::function<void(ScriptVM&)>& SystemBindings() {
  static std::function<void(ScriptVM&)> bindings;
  return bindings;
}
}  // namespace

LuaManager::~LuaManager() = default;

void LuaManager::AddBindings(std::function<void(ScriptVM&)> bind) { ExtraBindings().push_back(std::move(bind)); }

void LuaManager::ClearBindings() { ExtraBindings().clear(); }

void LuaManager::SetSystemBindings(std::function<void(ScriptVM&)> bind) { SystemBindings() = std::move(bind); }

std::vector<std::string> LuaManager::ScriptDirectories() {
  return {LuaConst::luaResDir(), engine::Application::persistentDataPath() + "/" + LuaConst::LuaFolderName()};
}

void LuaManager::Awake() {
  EnsureLuaState("Awake");
  // The callback captures this, so the id must be kept for OnDestroy to unsubscribe before the
  // manager goes away.
  sceneLoadedId_ = engine::Engine::Current().scenes().AddSceneLoaded(
      [this](engine::Scene& scene, engine::LoadSceneMode) { OnLevelLoaded(scene.buildIndex()); });
}

void LuaManager::OnDestroy() {
  Close();
  if (sceneLoadedId_) {
    // Awake needs a current engine, but at teardown there may be none left, hence TryCurrent. Id 0
    // means not subscribed, which makes a repeated call harmless.
    if (engine::Engine* engine = engine::Engine::TryCurrent()) engine->scenes().RemoveSceneLoaded(sceneLoadedId_);
    sceneLoadedId_ = 0;
  }
}

void LuaManager::EnsureLuaState(const char* stage) {
  // Makes the call in InitStart free when the VM from Awake is still open.
  if (_lua && _lua->open()) return;
  try {
    _lua.reset();
    _lua = ScriptVM::Create();
    OpenLibs();
    _lua->SetTop(0);
    auto started = std::chrono::steady_clock::now();
    if (const auto& bind = SystemBindings()) bind(*_lua);
    for (const auto& bind : ExtraBindings()) bind(*_lua);
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    Log::Info(fmt::format("Register lua type cost time: {0}", seconds));
    // Script functions travel as references, so there are no delegate
    // factories to prepare; the routines' waits run on this component.
    _lua->routines().SetHost(this);
  } catch (const std::exception& e) {
    // The half-built VM is dropped so that the next call starts afresh, and the exception is
    // passed on to the caller.
    Log::Error(
        fmt::format("LuaManager init failed at {0}, luaResDir:{1}, error:{2}", stage, LuaConst::luaResDir(), e.what()));
    _lua.reset();
    throw;
  }
}

void LuaManager::OpenLibs() { _lua->OpenLibs(); }

void LuaManager::InitLuaPath() {
  for (const std::string& dir : ScriptDirectories()) _lua->AddSearchPath(dir);
}

void LuaManager::InitStart() {
  EnsureLuaState("InitStart");
  InitLuaPath();
  _lua->Start();
  StartMain();
  StartLooper();
}

void LuaManager::StartMain() {
  // Both hooks are looked up before Main runs, so the base scripts must already define them by
  // then.
  levelLoaded = _lua->GetFunction("OnLevelWasLoaded");
  appPause = _lua->GetFunction("OnApplicationPause");
  ScriptFunction main = _lua->GetFunction("Main");
  main.Call();
  main.Release();
}

void LuaManager::StartLooper() {
  if (!_lua || !_lua->open()) return;  // a script closed the VM from Main
  // A repeated InitStart would otherwise leave two beats running on the object.
  if (engine::script::FrameBeat* old = _loop.get()) {
    old->Stop();
    engine::Object::Destroy(old);
  }
  engine::script::FrameBeat* loop = gameObject()->AddComponent<engine::script::FrameBeat>();
  loop->Attach(*_lua);
  _loop = engine::Ref<engine::script::FrameBeat>(loop);
}

ScriptFunction LuaManager::GetFunction(std::string_view fullName) {
  return _lua ? _lua->GetFunction(fullName) : ScriptFunction();
}

ScriptTable LuaManager::GetTable(std::string_view fullName) { return _lua ? _lua->GetTable(fullName) : ScriptTable(); }

void LuaManager::DoFile(std::string_view filename) {
  if (_lua && _lua->open()) _lua->DoFile(filename);
}

void LuaManager::LuaGC() {
  if (_lua) _lua->Collect();
}

void LuaManager::Close() {
  levelLoaded.Release();
  appPause.Release();
  // The beat is attached to this VM, so it has to stop before _lua is reset.
  if (engine::script::FrameBeat* loop = _loop.get()) {
    loop->Stop();
    engine::Object::Destroy(loop);
  }
  _loop.reset();
  _lua.reset();
}

template <class Fn>
void LuaManager::EngineHook(const char* name, Fn&& fn) {
  // Only script errors are reported and swallowed here; any other exception still reaches the
  // engine.
  try {
    fn();
  } catch (const ScriptError& e) {
    ScriptVM::ReportError(fmt::format("LuaManager.{0}: {1}", name, e.what()));
  }
}

void LuaManager::OnLevelLoaded(int buildIndex) {
  EngineHook("OnLevelLoaded", [&] {
    if (levelLoaded.live()) levelLoaded.Call(buildIndex);
  });
  // The binding layer keeps no per-scene map of script delegates (functions
  // travel as references), so there is nothing to refresh here.
}

void LuaManager::OnApplicationPause(bool paused) { OnAppPause(paused); }

void LuaManager::OnAppPause(bool paused) {
  EngineHook("OnAppPause", [&] {
    if (appPause.live()) appPause.Call(paused);
  });
}

void LuaManager::OnApplicationQuit() {
  EngineHook("OnApplicationQuit", [&] {
    if (!_lua || !_lua->open()) return;
    // Looked up at quit time instead of being cached, so the definition current at that moment is
    // the one called.
    if (ScriptFunction quit = _lua->GetFunction("OnApplicationQuit", false)) quit.Call();
  });
}

}  // namespace LuaFramework
