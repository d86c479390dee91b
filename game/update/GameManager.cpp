#include "game/update/GameManager.h"

#include "engine/core/Log.h"
#include "engine/script/ScriptError.h"
#include "game/framework/AppConst.h"
#include "game/framework/AppFacade.h"
#include "game/framework/NotiConst.h"
#include "game/net/NetworkManager.h"
#include "game/resources/ResourceManager.h"
#include "game/scripting/LuaManager.h"
#include "game/update/UpdateStages.h"

#include <random>

namespace LuaFramework {

using engine::Log;

namespace update_stages {

std::string ListName() { return AppConst::SubPath() + "_files.txt"; }

std::unique_ptr<engine::WebRequest> GetList(std::string url) {
  // A few MiB of text is far beyond any real check file, configuration or list.
  constexpr uint64_t kListLimit = 8u << 20;
  auto request = engine::WebRequest::Get(std::move(url));
  request->set_maxBodyBytes(kListLimit);
  request->set_stallTimeout(GameManager::StallTimeout());
  return request;
}

// An entry already in the dictionary keeps its value. Extraction passes dotted as true, the update
// as false.
void Retarget(engine::nrbf::OrderedDictionary<std::string, bool>& downloads, const std::string& name, bool dotted) {
  if (UpdateFiles::IsRetargeted(name, dotted) && !downloads.Contains(name)) downloads.Set(name, true);
}

}  // namespace update_stages

GameManager::~GameManager() {
  // The unzip cannot be interrupted; it touches only its archive, the data
  // directory and its callback, which must outlive it.
  if (_unzipTask.valid()) _unzipTask.wait();
}

void GameManager::Awake() { StartRoutine(VerifyAppVersion(), "VerifyAppVersion"); }

void GameManager::Report(const char* name, std::string body) {
  // A restart shuts the facade down before this object is destroyed.
  if (AppFacade::HasInstance()) AppFacade::Instance().SendMessageCommand(name, std::move(body));
}

// Sends the text first, then "Error" on the channel that otherwise carries percentages or "Over".
// It only reports: the calling routine has to end itself.
void GameManager::Fail(std::string message) {
  Report(NotiConst::UPDATE_MESSAGE, std::move(message));
  Report(NotiConst::UPDATE_EXTRACT, "Error");
}

// Gives 1 to 65534, both included. Appended as "?v=", it makes the address differ between
// requests, so a cache on the way is unlikely to answer with an old copy.
int GameManager::CacheBuster() {
  static std::mt19937 rng{std::random_device{}()};
  return std::uniform_int_distribution<int>(1, 65534)(rng);
}

void GameManager::OnResourceInited() {
  // Set up before OnInitialize, so the scripts started there find the resource manager ready.
  if (ResourceManager* resources = ResManager()) resources->Initialize();
  OnInitialize();
}

void GameManager::CallScript(std::string_view path) {
  LuaManager* lua = GetLuaManager();
  engine::script::ScriptVM* vm = lua ? lua->GetLuaState() : nullptr;
  // For optional functions: a missing manager, VM or function skips the call without a log entry.
  if (!vm || !vm->GetFunction(path, false)) return;
  lua->CallFunction(path, {});
}

void GameManager::OnInitialize() {
  LuaManager* lua = GetLuaManager();
  if (!lua) return;
  // InitStart has to come before the first call into the scripts.
  lua->InitStart();
  lua->CallFunction("Game.OnInitOK", {});
  // The network scripts start with the network manager.
  if (NetManager()) CallScript("Network.Start");
}

void GameManager::OnDestroy() {
  try {
    // Takes down the network scripts before the game's, the reverse of OnInitialize. Both calls
    // need the VM, so Close comes last.
    if (NetManager()) CallScript("Network.Unload");
    if (LuaManager* lua = GetLuaManager()) {
      // Without a VM there is nothing to call, but the manager is still closed.
      if (lua->GetLuaState()) lua->CallFunction("Game.OnDestroy", {});
      lua->Close();
    }
  } catch (const std::exception& e) {
    // The error is logged and goes no further, so a failing script does not throw out of the
    // teardown.
    Log::Error(std::string("GameManager.OnDestroy failed: ") + e.what());
  }
  Log::Info("~GameManager was destroyed");
}

}  // namespace LuaFramework
