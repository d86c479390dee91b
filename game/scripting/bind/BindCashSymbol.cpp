// CashSymbol: the build enumeration's members and IntToEnum.

#include "engine/script/ScriptClass.h"
#include "game/framework/BuildSettings.h"
#include "game/scripting/bind/LuaBinder.h"

namespace LuaFramework {

void BindCashSymbol(engine::script::ScriptVM& vm) {
  vm.Enum<CashSymbol>("CashSymbol").Value("Rmb", CashSymbol::Rmb).Value("Dollar", CashSymbol::Dollar);
}

}  // namespace LuaFramework
