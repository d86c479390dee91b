// Manager: base of the managers.

#include "engine/script/ScriptClass.h"
#include "game/framework/Base.h"
#include "game/scripting/bind/LuaBinder.h"

namespace LuaFramework {

void BindManager(engine::script::ScriptVM& vm) { vm.Class<Manager>("Manager").Base<Base>(); }

}  // namespace LuaFramework
