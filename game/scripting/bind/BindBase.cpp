// Base: the framework's base component.

#include "engine/script/ScriptClass.h"
#include "game/framework/Base.h"
#include "game/scripting/bind/LuaBinder.h"

namespace LuaFramework {

void BindBase(engine::script::ScriptVM& vm) { vm.Class<Base>("Base").Base<engine::Behaviour>(); }

}  // namespace LuaFramework
