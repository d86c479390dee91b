// CellView: reachable by scripts for equality and text form only.

#include "engine/script/ScriptClass.h"
#include "game/scripting/bind/LuaBinder.h"
#include "game/ui/widgets/CellView.h"

namespace LuaFramework {

void BindCellView(engine::script::ScriptVM& vm) { vm.Class<CellView>("CellView").Base<engine::Behaviour>(); }

}  // namespace LuaFramework
