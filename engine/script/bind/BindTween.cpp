/*
 * Gives scripts the tween system under one class, Engine.Tween: functions that start tweens and
 * methods that steer them. A start function gets a Tween by value from Tweens and moves it into a
 * shared pointer. The methods take that pointer and return it, which is what makes chained calls
 * act on one tween. Script callbacks are wrapped in ScriptHandler, so a script error is reported
 * instead of passing into the tween code.
 */
#include "engine/render/SpriteRenderer.h"
#include "engine/script/ScriptClass.h"
#include "engine/script/bind/EngineBindings.h"
#include "engine/script/bind/ScriptEvent.h"
#include "engine/tween/TweenManager.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"

#include <memory>
#include <string>

namespace engine::script {
namespace {

using TweenPtr = std::shared_ptr<Tween>;
using Fn = std::shared_ptr<ScriptFunction>;

// Moves the tween to the heap so that the script handle and chained calls share one object.
TweenPtr Share(Tween t) { return std::make_shared<Tween>(std::move(t)); }

// A script callback of a tween: a failing one is logged like event handlers.
std::function<void()> Callback(Fn fn, const char* what) {
  // A nil callback becomes an empty std::function. Wrapping it would leave a handler that calls
  // through a null pointer when the tween fires it.
  if (!fn) return nullptr;
  // The nil self makes the handler call fn with no arguments. The handler keeps what as a bare
  // pointer, so callers must pass text that outlives the tween, such as a string literal.
  return [h = ScriptHandler{std::move(fn), ScriptValue(), what}] { h(); };
}

void BindHandle(ScriptVM& vm) {
  // The methods take the shared pointer, not a Tween reference, because they have to return the
  // same handle they were called on.
  vm.Class<Tween>("Engine.Tween")
      .Doc("A running tween; every method returns the tween, so calls chain. The functions start tweens.")
      .Method("Kill",
              [](const TweenPtr& t, std::optional<bool> complete) {
                // Kill() without an argument means Stop(false); only an explicit true asks for
                // completion.
                t->Stop(complete.value_or(false));
                return t;
              })
      .Method("Complete",
              [](const TweenPtr& t) {
                t->Finish();
                return t;
              })
      .Method("Pause",
              [](const TweenPtr& t) {
                t->Pause();
                return t;
              })
      .Method("Play",
              [](const TweenPtr& t) {
                t->Play();
                return t;
              })
      .Method("Restart",
              [](const TweenPtr& t) {
                t->Restart();
                return t;
              })
      .Method("Rewind",
              [](const TweenPtr& t) {
                t->Rewind();
                return t;
              })
      .Method("OnComplete",
              [](const TweenPtr& t, Fn fn) {
                t->Then(Callback(std::move(fn), "Tween.OnComplete"));
                return t;
              })
      .Method("OnUpdate",
              [](const TweenPtr& t, Fn fn) {
                t->EachFrame(Callback(std::move(fn), "Tween.OnUpdate"));
                return t;
              })
      // A curve by its code or its Engine.Ease value; unknown codes mean the default.
      .Method("SetEase",
              [](const TweenPtr& t, Ease e) {
                // The enum travels as its number, so Linear, registered below as 1, reaches
                // CurveCode as 1.
                t->CurveCode(static_cast<int>(e));
                return t;
              })
      .Method("SetDelay",
              [](const TweenPtr& t, float seconds) {
                t->Wait(seconds);
                return t;
              })
      // -1 loops forever.
      .Method("SetLoops",
              [](const TweenPtr& t, int loops, std::optional<LoopMode> mode) {
                // SetLoops(3) becomes Repeat(3, LoopMode::Restart), since a missing mode means
                // Restart.
                t->Repeat(loops, mode.value_or(LoopMode::Restart));
                return t;
              })
      .Method("SetRelative",
              [](const TweenPtr& t, std::optional<bool> on) {
                t->Relative(on.value_or(true));
                return t;
              })
      .Method("SetIgnoreTimeScale",
              [](const TweenPtr& t, std::optional<bool> on) {
                t->IgnoreTimeScale(on.value_or(true));
                return t;
              })
      .Method("SetId",
              [](const TweenPtr& t, const ScriptValue& id) {
                // A string is tried first and makes a text id. Otherwise the number is cut to a
                // whole one, so 2.7 gives id 2, and a value that yields no number, such as nil,
                // gives id 0.
                if (const std::string* s = id.AsString())
                  t->Id(TweenId(*s));
                else
                  t->Id(TweenId(static_cast<int64_t>(id.AsNumber().value_or(0))));
                return t;
              })
      .Property("isActive", &Tween::alive)
      .Property("isPlaying", &Tween::playing)
      .Property("isComplete", &Tween::finished)
      .Property("elapsed", &Tween::elapsed)
      .Property("duration", &Tween::duration)
      .Property("delay", &Tween::delay);
}

void BindShortcuts(ScriptVM& vm) {
  // Opens the class under the same name as BindHandle, so these functions sit beside the methods.
  // Scale, Fade and Color are each registered twice and differ by argument types: Scale takes a
  // number or a Vector3, Fade and Color a Graphic or a SpriteRenderer.
  vm.Class<Tween>("Engine.Tween")
      .Function("Move", [](Transform& t, Vector3 to, float d) { return Share(Tweens::Move(&t, to, d)); })
      .Doc("Moves a transform's world position to a point over seconds.")
      .Function("MoveLocal", [](Transform& t, Vector3 to, float d) { return Share(Tweens::MoveLocal(&t, to, d)); })
      .Doc("Moves a transform's local position to a point over seconds.")
      .Function("Rotate",
                [](Transform& t, Vector3 euler, float d, std::optional<RotateMode> mode) {
                  // Rotate drives the local rotation, unlike Move, which works in world space.
                  // Without a mode it uses Shortest.
                  return Share(Tweens::RotateLocal(&t, euler, d, mode.value_or(RotateMode::Shortest)));
                })
      .Function("Scale", [](Transform& t, float to, float d) { return Share(Tweens::ScaleUniform(&t, to, d)); })
      .Function("Scale", [](Transform& t, Vector3 to, float d) { return Share(Tweens::Scale(&t, to, d)); })
      .Function("Punch",
                [](Transform& t, Vector3 punch, float d, std::optional<int> vibrato, std::optional<float> elasticity) {
                  // Punch(t, v, 1) runs with vibrato 10 and elasticity 1.
                  return Share(Tweens::Punch(&t, punch, d, vibrato.value_or(10), elasticity.value_or(1)));
                })
      .Function("AnchoredPosition",
                [](RectTransform& rt, Vector2 to, float d) { return Share(Tweens::AnchoredPosition(&rt, to, d)); })
      .Function("SizeDelta",
                [](RectTransform& rt, Vector2 to, float d) { return Share(Tweens::SizeDelta(&rt, to, d)); })
      .Function("Fade", [](Graphic& g, float to, float d) { return Share(Tweens::GraphicAlpha(&g, to, d)); })
      .Doc("Fades a graphic's or sprite renderer's alpha to a value over seconds.")
      .Function("Fade", [](SpriteRenderer& r, float to, float d) { return Share(Tweens::SpriteAlpha(&r, to, d)); })
      .Function("Color", [](Graphic& g, Color to, float d) { return Share(Tweens::GraphicColor(&g, to, d)); })
      .Function("Color", [](SpriteRenderer& r, Color to, float d) { return Share(Tweens::SpriteColor(&r, to, d)); })
      .Function("Fill", [](Image& i, float to, float d) { return Share(Tweens::Fill(&i, to, d)); })
      .Doc("Tweens an image's fill amount.")
      // from -> to over d seconds, handing each value to setter.
      .Function("Float",
                [](float from, float to, float d, Fn setter) {
                  // Checked when the tween is made, so the script gets the error at its own call
                  // and not a null call on a later frame.
                  if (!setter) throw std::invalid_argument("Tween.Float: the setter must be a function");
                  // The getter and setter are separate closures, so the current number lives in
                  // shared storage that both can reach. With from 0, the getter first returns 0;
                  // once the setter has been given 4, it returns 4.
                  auto value = std::make_shared<float>(from);
                  ScriptHandler h{std::move(setter), ScriptValue(), "Tween.Float"};
                  return Share(Tweens::Float([value] { return *value; },
                                             [value, h](float v) {
                                               *value = v;
                                               // The number is stored before the script runs, so a
                                               // setter that raises still leaves the getter up to
                                               // date; the handler reports the error.
                                               h(v);
                                             },
                                             to, d));
                })
      .Function("KillAll",
                [](Object* target, std::optional<bool> complete) {
                  // A nil target gives 0 without asking the manager, so it cannot stop tweens by
                  // accident.
                  return target ? TweenManager::Current().StopByTarget(target, complete.value_or(false)) : 0;
                })
      .Function("IsTweening", [](Object* target) { return target && TweenManager::Current().IsTweening(target); })
      .Doc("Whether a tween on the object is running.");
}

}  // namespace

void BindTween(ScriptVM& vm) {
  BindHandle(vm);
  BindShortcuts(vm);
  vm.Enum<LoopMode>("Engine.LoopMode")
      .Doc("How a looping tween repeats.")
      .Value("Restart", LoopMode::Restart)
      .Value("Yoyo", LoopMode::Yoyo)
      .Value("Incremental", LoopMode::Incremental);
  vm.Enum<RotateMode>("Engine.RotateMode")
      .Doc("How a rotation tween turns.")
      .Value("Shortest", RotateMode::Shortest)
      .Value("Full", RotateMode::Full);
  // The builder is kept in a variable so that the loop below can add the values one at a time.
  auto ease = vm.Enum<Ease>("Engine.Ease").Doc("Easing curves; SetEase takes one or its number.");
  // Position is meaning here: index i names the Ease whose number is i, so index 0 is Unset and
  // index 4 is InOutSine. The order must match the enum exactly.
  const char* names[] = {"Unset",      "Linear",       "InSine",  "OutSine",  "InOutSine",  "InQuad",
                         "OutQuad",    "InOutQuad",    "InCubic", "OutCubic", "InOutCubic", "InQuart",
                         "OutQuart",   "InOutQuart",   "InQuint", "OutQuint", "InOutQuint", "InExpo",
                         "OutExpo",    "InOutExpo",    "InCirc",  "OutCirc",  "InOutCirc",  "InElastic",
                         "OutElastic", "InOutElastic", "InBack",  "OutBack",  "InOutBack",  "InBounce",
                         "OutBounce",  "InOutBounce",  "Flash",   "InFlash",  "OutFlash",   "InOutFlash"};
  // The last index is InOutFlash, which has to be 35 to fit the 36 names. A curve added before it
  // needs a name at the same place, or later names shift and the loop reads past the array; one
  // added after it is not registered until this bound moves.
  for (int i = 0; i <= static_cast<int>(Ease::InOutFlash); ++i) ease.Value(names[i], static_cast<Ease>(i));
}

}  // namespace engine::script
