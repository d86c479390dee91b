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
void BindLuaManager(engine::script::ScriptVM& vm);
void BindResourceManager(engine::script::ScriptVM& vm);
void BindGameManager(engine::script::ScriptVM& vm);
void BindManager(engine::script::ScriptVM& vm);
void BindView(engine::script::ScriptVM& vm);
void BindBase(engine::script::ScriptVM& vm);
void BindMineGame(engine::script::ScriptVM& vm);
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
