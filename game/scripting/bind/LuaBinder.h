#pragma once
// What scripts can reach of the system: one registration function per bound
// class (Bind<Class>.cpp), called by RegisterLuaTypes in the order of the
// system's script binding table. A class or member not registered here cannot
// be called from scripts.

namespace engine::script {
class ScriptVM;
}

namespace LuaFramework {

// Registers every exposed class into vm. Throws when a class names a base that
// no registration published.
void RegisterLuaTypes(engine::script::ScriptVM& vm);

void BindAppConst(engine::script::ScriptVM& vm);
void BindUtil(engine::script::ScriptVM& vm);
void BindAppDataUtil(engine::script::ScriptVM& vm);
void BindMySDK(engine::script::ScriptVM& vm);
void BindLuaManager(engine::script::ScriptVM& vm);
void BindResourceManager(engine::script::ScriptVM& vm);
void BindNetworkManager(engine::script::ScriptVM& vm);
void BindGameManager(engine::script::ScriptVM& vm);
void BindManager(engine::script::ScriptVM& vm);
void BindView(engine::script::ScriptVM& vm);
void BindBase(engine::script::ScriptVM& vm);
void BindTileMap(engine::script::ScriptVM& vm);
void BindMineGame(engine::script::ScriptVM& vm);
void BindAreaSymbol(engine::script::ScriptVM& vm);
void BindCashSymbol(engine::script::ScriptVM& vm);
void BindBTSymbol(engine::script::ScriptVM& vm);
void BindPublishSymbol(engine::script::ScriptVM& vm);
void BindSDKSymbol(engine::script::ScriptVM& vm);
void BindNodeSymbol(engine::script::ScriptVM& vm);
void BindScrollListUtil(engine::script::ScriptVM& vm);
void BindScrollController(engine::script::ScriptVM& vm);
void BindCellView(engine::script::ScriptVM& vm);
void BindCutOutGraphic(engine::script::ScriptVM& vm);
void BindSceneText(engine::script::ScriptVM& vm);
void BindTextSpacing(engine::script::ScriptVM& vm);
void BindPolygonBoundImage(engine::script::ScriptVM& vm);
void BindScreenshot(engine::script::ScriptVM& vm);
void BindMySDKLogin(engine::script::ScriptVM& vm);
void BindMoveBattleBg(engine::script::ScriptVM& vm);
void BindCameraFollower(engine::script::ScriptVM& vm);
void BindParticleController(engine::script::ScriptVM& vm);
void BindParticleOrder(engine::script::ScriptVM& vm);
void BindParticleScaler(engine::script::ScriptVM& vm);
void BindPlayParticleCtr(engine::script::ScriptVM& vm);
void BindSpineController(engine::script::ScriptVM& vm);
void BindUIRendererCtrl(engine::script::ScriptVM& vm);
void BindBloodController(engine::script::ScriptVM& vm);
void BindUtilSurface(engine::script::ScriptVM& vm);
void BindLuaHelper(engine::script::ScriptVM& vm);
void BindLuaTools(engine::script::ScriptVM& vm);
void BindLuaTween(engine::script::ScriptVM& vm);
void BindPanelManager(engine::script::ScriptVM& vm);
void BindMusicManager(engine::script::ScriptVM& vm);
void BindLuaBehaviour(engine::script::ScriptVM& vm);
void BindCanvasReceiver(engine::script::ScriptVM& vm);
void BindAnimationClipTriggerListener(engine::script::ScriptVM& vm);

}  // namespace LuaFramework
