// SceneText: one text, font size and layered order for a group of world texts.

#include "engine/script/ScriptClass.h"
#include "game/scripting/bind/LuaBinder.h"
#include "game/ui/widgets/SceneText.h"

namespace LuaFramework {

void BindSceneText(engine::script::ScriptVM& vm) {
  vm.Class<SceneText>("SceneText")
      .Base<engine::Behaviour>()
      .Property(
          "text", [](SceneText& t) { return t.text(); },
          [](SceneText& t, std::optional<std::string> v) { t.set_text(v.value_or(std::string())); })
      .Property("fontSize", &SceneText::fontSize, &SceneText::set_fontSize)
      .Property("sortingOrder", &SceneText::sortingOrder, &SceneText::set_sortingOrder);
}

}  // namespace LuaFramework
