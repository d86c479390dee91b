/*
 * Exposes TweenSequence to scripts as Engine.Sequence, the one tween type here that scripts
 * construct themselves. The building methods change the sequence and return the same shared
 * pointer, so a script can chain them. Naming Tween as the base lets a sequence be used where a
 * tween is expected, and means BindTween must run first.
 */
#include "engine/script/ScriptClass.h"
#include "engine/script/bind/EngineBindings.h"
#include "engine/script/bind/ScriptEvent.h"
#include "engine/tween/TweenSequence.h"

#include <memory>

namespace engine::script {

void BindTweenSequence(ScriptVM& vm) {
  using Seq = std::shared_ptr<TweenSequence>;
  vm.Class<TweenSequence>("Engine.Sequence")
      .Doc("Tweens played in turn as one tween.")
      .Base<Tween>()
      .Constructor([] { return std::make_shared<TweenSequence>(TweenSequence::Create()); })
      .Method("Append",
              [](const Seq& s, const Tween& t) {
                s->Append(t);
                return s;
              })
      .Method("Join",
              [](const Seq& s, const Tween& t) {
                s->Join(t);
                return s;
              })
      .Method("Insert",
              [](const Seq& s, float at, const Tween& t) {
                s->Insert(at, t);
                return s;
              })
      .Method("AppendInterval",
              [](const Seq& s, float seconds) {
                s->AppendInterval(seconds);
                return s;
              })
      .Doc("Leaves a gap of seconds.")
      .Method(
          "AppendCallback",
          [](const Seq& s, std::shared_ptr<ScriptFunction> fn) {
            // A nil callback adds nothing and the chain goes on. A real one is called without
            // arguments, because its self is nil, and its script errors are reported under the
            // name given here.
            if (fn)
              s->AppendCallback([h = ScriptHandler{std::move(fn), ScriptValue(), "Sequence.AppendCallback"}] { h(); });
            return s;
          })
      .Property("length", &TweenSequence::length);
}

}  // namespace engine::script
