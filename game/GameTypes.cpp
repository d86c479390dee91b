#include "game/GameTypes.h"

#include "engine/EngineTypes.h"
#include "engine/core/AssetField.h"
#include "engine/core/ComponentRegistry.h"
#include "game/audio/MusicManager.h"
#include "game/battle/AnimalPathMove.h"
#include "game/battle/CameraAdapter.h"
#include "game/battle/CameraFollower.h"
#include "game/battle/ControlledVideoPlayer.h"
#include "game/battle/MoveBattleBg.h"
#include "game/battle/Movebackground.h"
#include "game/effects/BloodController.h"
#include "game/effects/ParticleController.h"
#include "game/effects/ParticleOrder.h"
#include "game/effects/ParticleScaler.h"
#include "game/effects/PlayParticleCtr.h"
#include "game/effects/SpineController.h"
#include "game/effects/UIRendererCtrl.h"
#include "game/framework/AppFacade.h"
#include "game/mine/HexMap.h"
#include "game/mine/MineGame.h"
#include "game/net/NetworkManager.h"
#include "game/resources/ResourceManager.h"
#include "game/scripting/LuaManager.h"
#include "game/scripting/bind/LuaBinder.h"
#include "game/sdk/MyQuick.h"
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
  registry.Register<MyQuick>();
  registry.Register<Mine::HexMap>()
      .Field("rot", &Mine::HexMap::rot)
      .Field("material", engine::AssetField(&Mine::HexMap::set_material));
  registry.Register<Mine::MineGame>();
  registry.Register<MoveBattleBg>();
  registry.Register<Movebackground>();
  registry.Register<AnimalPathMove>();
  registry.Register<CameraFollower>();
  registry.Register<CameraAdapter>();
  registry.Register<ControlledVideoPlayer>();
  registry.Register<ParticleController>();
  registry.Register<ParticleOrder>();
  registry.Register<ParticleScaler>();
  registry.Register<PlayParticleCtr>();
  registry.Register<SpineController>();
  registry.Register<UIRendererCtrl>();
  registry.Register<BloodController>();
}

}  // namespace LuaFramework
