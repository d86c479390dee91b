// MoveBattleBg: the battle background's scroll and picture swap.

#include "engine/core/Transform.h"
#include "engine/script/ScriptClass.h"
#include "game/battle/MoveBattleBg.h"
#include "game/scripting/bind/LuaBinder.h"

namespace LuaFramework {

// Makes the background component callable from scripts. The three operations are bound directly,
// so their arguments and any handling of nil follow the native signatures of MoveBattleBg.
void BindMoveBattleBg(engine::script::ScriptVM& vm) {
  vm.Class<MoveBattleBg>("MoveBattleBg")
      .Base<engine::Behaviour>()
      .Method("StartMove", &MoveBattleBg::StartMove)
      .Method("EndMove", &MoveBattleBg::EndMove)
      .Method("ChangeMoveBg", &MoveBattleBg::ChangeMoveBg);
}

}  // namespace LuaFramework
