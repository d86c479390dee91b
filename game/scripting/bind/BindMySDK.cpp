// MySDK: the build's publishing choices and the bound adapter's kind, read-only.
// The SDK operations join with the channel SDK binding. New gives a detached
// component in the engine's object store: every member is static, so it serves
// only as a handle to them.

#include "engine/core/Engine.h"
#include "engine/script/ScriptClass.h"
#include "game/scripting/bind/LuaBinder.h"
#include "game/sdk/MySDK.h"

namespace LuaFramework {

void BindMySDK(engine::script::ScriptVM& vm) {
  vm.Class<MySDK>("MySDK")
      .Base<engine::Behaviour>()
      .Constructor([] { return engine::Engine::Current().objects().Create<MySDK>(); })
      .StaticProperty("Publish", [] { return MySDK::Publish; })
      .StaticProperty("BT", [] { return MySDK::BT; })
      .StaticProperty("Area", [] { return MySDK::Area; })
      .StaticProperty("Cash", [] { return MySDK::Cash; })
      .StaticProperty("Node", [] { return MySDK::Node; })
      .StaticProperty("Sdk", [] { return MySDK::Sdk(); });
}

}  // namespace LuaFramework
