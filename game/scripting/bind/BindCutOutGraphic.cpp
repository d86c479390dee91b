// CutOutGraphic: the tutorial overlay's hole, moved and sized by scripts.

#include "engine/script/ScriptClass.h"
#include "game/scripting/bind/LuaBinder.h"
#include "game/ui/widgets/CutOutGraphic.h"

namespace LuaFramework {

void BindCutOutGraphic(engine::script::ScriptVM& vm) {
  vm.Class<CutOutGraphic>("CutOutGraphic")
      .Base<engine::Behaviour>()
      .Method("SetMaskThrough", &CutOutGraphic::SetMaskThrough)
      .Method("SetMaskPosAndSizeDelta", &CutOutGraphic::SetMaskPosAndSizeDelta)
      .Method("ResetMaskSizeZero", &CutOutGraphic::ResetMaskSizeZero);
}

}  // namespace LuaFramework
