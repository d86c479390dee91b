/*
 * Creates the two host objects by name, skipping those that exist, so reloading the scene does not
 * duplicate the surviving SDK host or bind a second adapter.
 */
#include "game/startup/GlobalGenerator.h"

#include "engine/core/GameObject.h"
#include "game/framework/AppFacade.h"
#include "game/sdk/MySDK.h"

namespace LuaFramework {

void GlobalGenerator::Awake() {
  if (!engine::GameObject::Find("MySDK")) {
    engine::GameObject* sdkHost = engine::GameObject::Create("MySDK");
    if (MySDK::BindSDK(sdkHost)) MySDK::InitSDK();
  }
  if (!engine::GameObject::Find("GameManager")) {
    engine::GameObject::Create("GameManager");
    AppFacade::Instance().StartUp();
  }
}

void Main::Start() { AppFacade::Instance().StartUp(); }

}  // namespace LuaFramework
