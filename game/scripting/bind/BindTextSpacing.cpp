// TextSpacing: the extra room per character, readable and writable.

#include "engine/script/ScriptClass.h"
#include "game/scripting/bind/LuaBinder.h"
#include "game/ui/widgets/TextSpacing.h"

namespace LuaFramework {

void BindTextSpacing(engine::script::ScriptVM& vm) {
  vm.Class<TextSpacing>("TextSpacing")
      .Base<engine::Behaviour>()
      .Property(
          "textSpacing", [](const TextSpacing& t) { return t.textSpacing; },
          [](TextSpacing& t, float v) { t.set_textSpacing(v); });
}

}  // namespace LuaFramework
