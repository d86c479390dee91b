#include "game/GameTypes.h"

#include "engine/EngineTypes.h"
#include "engine/core/AssetField.h"
#include "engine/core/ComponentRegistry.h"
#include "game/audio/MusicManager.h"
#include "game/framework/AppFacade.h"
#include "game/mine/HexMap.h"
#include "game/mine/MineGame.h"
#include "game/net/NetworkManager.h"
#include "game/resources/ResourceManager.h"
#include "game/scripting/AnimationClipTriggerListener.h"
#include "game/scripting/CanvasReceiver.h"
#include "game/scripting/ClickEventTriggerListener.h"
#include "game/scripting/ClickTriggerListener.h"
#include "game/scripting/ContentImmediate.h"
#include "game/scripting/DragEventTriggerListener.h"
#include "game/scripting/EventTriggerListener.h"
#include "game/scripting/LuaBehaviour.h"
#include "game/scripting/LuaManager.h"
#include "game/scripting/SelectEventTriggerListener.h"
#include "game/scripting/bind/LuaBinder.h"
#include "game/sdk/MySDK.h"
#include "game/startup/GlobalGenerator.h"
#include "game/startup/StartUpCommand.h"
#include "game/ui/panels/PanelManager.h"
#include "game/update/AppView.h"
#include "game/update/GameManager.h"

namespace LuaFramework {

void RegisterGameTypes() {
  engine::RegisterEngineTypes();
  AppFacade::SetStartUpCommand([] { return std::make_unique<StartUpCommand>(); });
  LuaManager::SetSystemBindings(RegisterLuaTypes);
  auto& registry = engine::ComponentRegistry::Instance();
  registry.Register<GlobalGenerator>();
  registry.Register<Main>();
  registry.Register<LuaManager>();
  registry.Register<PanelManager>();
  registry.Register<MusicManager>();
  registry.Register<NetworkManager>();
  registry.Register<ResourceManager>();
  registry.Register<GameManager>();
  registry.Register<AppView>();
  registry.Register<MySDK>();
  registry.Register<Mine::HexMap>()
      .Field("rot", &Mine::HexMap::rot)
      .Field("material", engine::AssetField(&Mine::HexMap::set_material));
  registry.Register<Mine::MineGame>();
  registry.Register<LuaBehaviour>();
  registry.Register<EventTriggerListener>();
  registry.Register<ClickTriggerListener>();
  registry.Register<ClickEventTriggerListener>();
  registry.Register<DragEventTriggerListener>();
  registry.Register<SelectEventTriggerListener>();
  registry.Register<CanvasReceiver>();
  registry.Register<AnimationClipTriggerListener>();
  registry.Register<ContentImmediate>();
}

}  // namespace LuaFramework
