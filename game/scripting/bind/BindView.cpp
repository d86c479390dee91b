// View: base of the views; scripts may hand one a message.

#include "engine/script/ScriptClass.h"
#include "game/framework/Base.h"
#include "game/framework/Message.h"
#include "game/scripting/bind/LuaBinder.h"

namespace LuaFramework {

void BindView(engine::script::ScriptVM& vm) {
  vm.Class<View>("View")
      .Base<Base>()
      // view:OnMessage(name[, body]): the message a facade notification would carry.
      .Method("OnMessage", [](View& view, const std::string& name, std::optional<std::string> body) {
        view.OnMessage(Message(name, body ? std::any(*body) : std::any()));
      });
}

}  // namespace LuaFramework
