// PublishSymbol: the build enumeration's members and IntToEnum.

#include "engine/script/ScriptClass.h"
#include "game/framework/BuildSettings.h"
#include "game/scripting/bind/LuaBinder.h"

namespace LuaFramework {

void BindPublishSymbol(engine::script::ScriptVM& vm) {
  vm.Enum<PublishSymbol>("PublishSymbol").Value("Release", PublishSymbol::Release).Value("Song", PublishSymbol::Song);
}

}  // namespace LuaFramework
