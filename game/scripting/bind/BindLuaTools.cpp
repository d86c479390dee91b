// LuaTools: transform and UI helpers; vectors as separate numbers, several
// results for the readers. nil targets log the operation's line.

#include "engine/script/ScriptClass.h"
#include "game/scripting/LuaTools.h"
#include "game/scripting/bind/LuaBinder.h"

namespace LuaFramework {

// Publishes the helpers as static functions, so a script calls them as LuaTools.SetActive(...)
// with the target as first argument. Most are bound straight from LuaTools, and their parameters
// and results follow the native signatures. Lambdas appear only where a text argument may be nil
// and must become an empty string first.
void BindLuaTools(engine::script::ScriptVM& vm) {
  using engine::GameObject;
  using engine::Transform;
  using T = LuaTools;
  // GetAncestor and GetAncestorSiblingIndex are overloaded on Transform and GameObject, so a bare
  // &T::GetAncestor would be ambiguous; the static_cast picks one overload for each entry. Both
  // are registered under the same name, which lets a script pass either kind of object. A new
  // overload of a function bound without a cast would make that line ambiguous too.
  vm.Class<LuaTools>("LuaTools")
      .Function("GetPeer",
                [](Transform* tr, std::optional<std::string> sub) { return T::GetPeer(tr, sub.value_or("")); })
      .Function("GetAncestor", static_cast<Transform* (*)(Transform*, int)>(&T::GetAncestor))
      .Function("GetAncestor", static_cast<Transform* (*)(GameObject*, int)>(&T::GetAncestor))
      .Function("GetAncestorSiblingIndex", static_cast<int (*)(Transform*, int)>(&T::GetAncestorSiblingIndex))
      .Function("GetAncestorSiblingIndex", static_cast<int (*)(GameObject*, int)>(&T::GetAncestorSiblingIndex))
      .Function("SetActive", &T::SetActive)
      .Function("GetTextPreferredSize",
                [](Transform* tr, std::optional<std::string> str, float width, float scale) {
                  // Nil text is measured as an empty string.
                  return T::GetTextPreferredSize(tr, str.value_or(""), width, scale);
                })
      .Function("SetLocalPosition", &T::SetLocalPosition)
      .Function("GetLocalPosition", &T::GetLocalPosition)
      .Function("SetPosition", &T::SetPosition)
      .Function("GetPosition", &T::GetPosition)
      .Function("SetSizeDelta", &T::SetSizeDelta)
      .Function("GetSizeDelta", &T::GetSizeDelta)
      .Function("SetSize", &T::SetSize)
      .Function("SetAnchoredPosition", &T::SetAnchoredPosition)
      .Function("GetAnchoredPosition", &T::GetAnchoredPosition)
      .Function("GetRectSize", &T::GetRectSize)
      .Function("SetLocalScale", &T::SetLocalScale)
      .Function("GetLocalScale", &T::GetLocalScale)
      .Function("SetLocalPosAndScale", &T::SetLocalPosAndScale)
      .Function("SetWorldPosAndScale", &T::SetWorldPosAndScale)
      .Function("SetParent", &T::SetParent)
      .Function("DestroyChild", &T::DestroyChild)
      .Function("ChangeLayer", &T::ChangeLayer)
      .Function("Gray", &T::Gray)
      .Function("CancelClick", &T::CancelClick)
      .Function("GrayAndCancelClick", &T::GrayAndCancelClick)
      .Function("GetContSizeImmediate", &T::GetContSizeImmediate);
}

}  // namespace LuaFramework
