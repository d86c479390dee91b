#include "game/scripting/bind/LuaBinder.h"

#include "engine/script/ClassRegistry.h"
#include "engine/script/ScriptVM.h"

#include <stdexcept>

namespace LuaFramework {

// The script surface of the system, as one list. Each subsystem's classes join
// at their place in this order when that subsystem is built; a base class may
// be named before its own registration.
void RegisterLuaTypes(engine::script::ScriptVM& vm) {
  // Static classes and plain classes.
  BindAppConst(vm);
  BindUtil(vm);
  BindTileMap(vm);  // the tile map functions of Util
  BindScrollListUtil(vm);
  // LuaFramework.LuaHelper, LuaTools, LuaTween: with their subsystems.
  BindUtilSurface(vm);
  BindLuaHelper(vm);
  BindLuaTools(vm);
  BindLuaTween(vm);
  BindAppDataUtil(vm);
  BindMySDK(vm);
  BindMySDKLogin(vm);

  // Managers.
  BindLuaManager(vm);
  BindResourceManager(vm);
  // LuaFramework.PanelManager, NetworkManager, MusicManager: with their subsystems.
  BindNetworkManager(vm);
  BindPanelManager(vm);
  // LuaFramework.NetworkManager: with its subsystem.
  BindMusicManager(vm);
  BindGameManager(vm);
  BindLuaBehaviour(vm);
  BindManager(vm);
  BindView(vm);
  BindBase(vm);

  // Scene components and enumerations: with their subsystems.
  BindMineGame(vm);
  BindAreaSymbol(vm);
  BindCashSymbol(vm);
  BindBTSymbol(vm);
  BindPublishSymbol(vm);
  BindSDKSymbol(vm);
  BindNodeSymbol(vm);
  BindScrollController(vm);
  BindCellView(vm);
  BindCutOutGraphic(vm);
  BindSceneText(vm);
  BindTextSpacing(vm);
  BindPolygonBoundImage(vm);
  BindScreenshot(vm);
  BindMoveBattleBg(vm);
  BindCameraFollower(vm);
  BindParticleController(vm);
  BindParticleOrder(vm);
  BindParticleScaler(vm);
  BindPlayParticleCtr(vm);
  BindSpineController(vm);
  BindUIRendererCtrl(vm);
  BindBloodController(vm);
  BindCanvasReceiver(vm);
  BindAnimationClipTriggerListener(vm);

  auto missing = vm.classes().Unpublished();
  if (!missing.empty()) throw std::logic_error("script binding names an unregistered base class: " + missing.front());
}

}  // namespace LuaFramework
