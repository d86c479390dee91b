/*
 * Prepares the scene and then the facade in one pass. The loading view is attached first, the
 * socket command is registered next and the managers follow, so view and command are in place
 * before the game manager wakes up. A flag shared by the whole process, set beforehand, decides
 * whether that last manager is added. A missing loading panel is logged and does not stop the
 * rest.
 */
#include "game/startup/StartUpCommand.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "game/audio/MusicManager.h"
#include "game/framework/AppFacade.h"
#include "game/framework/ManagerName.h"
#include "game/framework/NotiConst.h"
#include "game/net/NetworkManager.h"
#include "game/resources/ResourceManager.h"
#include "game/scripting/LuaManager.h"
#include "game/startup/SocketCommand.h"
#include "game/ui/panels/PanelManager.h"
#include "game/update/AppView.h"
#include "game/update/GameManager.h"

#include <fmt/format.h>

namespace LuaFramework {

using engine::BoolText;
using engine::GameObject;
using engine::Log;

namespace {
bool g_skipResourceUpdate = false;
}  // namespace

// Must be called before Execute, which reads the flag only when it reaches the game manager; the
// value stays set for later runs.
void StartUpCommand::SetSkipResourceUpdate(bool skip) { g_skipResourceUpdate = skip; }

std::string StartUpCommand::ObjectPath(const GameObject* go) { return go ? go->Path() : "<null>"; }

std::string StartUpCommand::ComponentList(const GameObject* go) { return go ? go->ComponentList() : "<null>"; }

void StartUpCommand::Execute(const Message&) {
  Log::Info(fmt::format("[STARTUP_UI] StartUpCommand.Execute begin scene:{0}",
                        engine::Engine::Current().scenes().activeScene().name()));

  // Only the lookup by bare name decides where the view goes. The other three results feed the log
  // line, which shows whether the panel sits at the expected path.
  GameObject* canvas = GameObject::Find("Canvas");
  GameObject* windows = GameObject::Find("Canvas/Windows");
  GameObject* loadingByPath = GameObject::Find("Canvas/Windows/LoadingPanel");
  GameObject* loadingByName = GameObject::Find("LoadingPanel");
  Log::Info(fmt::format("[STARTUP_UI] StartUpCommand.Find canvas:{0} windows:{1} loadingByName:{2} loadingByPath:{3}",
                        BoolText(canvas), BoolText(windows), BoolText(loadingByName), BoolText(loadingByPath)));

  if (loadingByName) {
    // A root object has no parent, so the log line passes null on and prints "<null>" for it.
    engine::Transform* parent = loadingByName->transform()->parent();
    Log::Info(fmt::format(
        "[STARTUP_UI] StartUpCommand.Add AppView target:{0} active:{1} activeInHierarchy:{2} parent:{3} components:{4}",
        ObjectPath(loadingByName), BoolText(loadingByName->activeSelf()), BoolText(loadingByName->activeInHierarchy()),
        ObjectPath(parent ? parent->gameObject() : nullptr), ComponentList(loadingByName)));
    // Keeps a panel that already carries the view, for instance from the scene itself or an
    // earlier run, from getting a second one.
    if (loadingByName->GetComponent<AppView>()) {
      Log::Info("[STARTUP_UI] StartUpCommand skip Add AppView: component already exists");
    } else {
      loadingByName->AddComponent<AppView>();
    }
  } else {
    Log::Error("[STARTUP_UI] StartUpCommand failed: LoadingPanel not found by name");
  }

  AppFacade& facade = AppFacade::Instance();
  facade.RegisterCommand<SocketCommand>(NotiConst::DISPATCH_MESSAGE);

  // The game manager comes last: its wake-up starts the update pipeline, which
  // needs the other managers registered.
  facade.AddManager<LuaManager>(ManagerName::Lua);
  facade.AddManager<PanelManager>(ManagerName::Panel);
  facade.AddManager<MusicManager>(ManagerName::Music);
  facade.AddManager<NetworkManager>(ManagerName::Network);
  facade.AddManager<ResourceManager>(ManagerName::Resource);
  if (g_skipResourceUpdate) {
    Log::Info("[STARTUP_UI] StartUpCommand skip GameManager: the host starts the scripts without the update");
  } else {
    facade.AddManager<GameManager>(ManagerName::Game);
  }

  Log::Info("[STARTUP_UI] StartUpCommand.Execute end");
}

}  // namespace LuaFramework
