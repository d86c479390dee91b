// SpineController: names may be nil (no such animation); a nil listener is
// reported as "func is null".

#include "engine/script/ScriptClass.h"
#include "game/effects/SpineController.h"
#include "game/scripting/bind/LuaBinder.h"

namespace LuaFramework {
namespace {
using Str = std::optional<std::string>;
using Func = std::shared_ptr<engine::script::ScriptFunction>;
// Gives the controller a plain string in every case, so a nil name arrives as an empty one.
std::string S(const Str& s) { return s.value_or(std::string()); }
}  // namespace

// Names go through S, and optional callbacks are flattened to a plain shared pointer before the
// call. SetAnimation and ClearAnimation each have a shorter form that leaves out the callback or
// the track, and these call the C++ member with fewer arguments instead of supplying a value here.
void BindSpineController(engine::script::ScriptVM& vm) {
  // SetEventListener flattens its listener too, so a nil still reaches the controller as a null
  // pointer, and the report about it is made there.
  vm.Class<SpineController>("SpineController")
      .Base<engine::Behaviour>()
      .Method("SetAnimation", [](SpineController& c, Str name, bool loop) { c.SetAnimation(S(name), loop); })
      .Method("SetAnimation",
              [](SpineController& c, Str name, bool loop, std::optional<Func> callback) {
                // An absent callback becomes a null pointer, so this form can be called with nil
                // in the last place.
                c.SetAnimation(S(name), loop, callback.value_or(nullptr));
              })
      .Method("ClearAnimation", [](SpineController& c) { c.ClearAnimation(); })
      .Method("ClearAnimation", [](SpineController& c, int track) { c.ClearAnimation(track); })
      .Method("SetSortingOrder", &SpineController::SetSortingOrder)
      .Method("SetFlipX", &SpineController::SetFlipX)
      .Method("SetTimeScale", &SpineController::SetTimeScale)
      .Method("GetAnimation", &SpineController::GetAnimation)
      .Method("SetAnimationName", [](SpineController& c, Str name) { c.SetAnimationName(S(name)); })
      .Method("SetSortingLayer", &SpineController::SetSortingLayer)
      .Method("SetEventListener",
              [](SpineController& c, std::optional<Func> f) { c.SetEventListener(f.value_or(nullptr)); })
      .Method("RemoveEventListener", &SpineController::RemoveEventListener);
}

}  // namespace LuaFramework
