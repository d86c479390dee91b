#pragma once
// A component's event (an engine Signal) as scripts see it:
//   button.onClick:AddListener(fn[, self])      fn(self, ...) or fn(...)
//   button.onClick:RemoveListener(fn[, self])   RemoveAllListeners()   Invoke(...)
//   button.onClick.listenerCount
// The handle names its component weakly, so an event of a destroyed component
// reads as the layer's usual "destroyed" error. A handler that raises is logged
// with its traceback through ScriptVM::ReportError; the others still run.
// Binding internals of the engine's own classes.

#include "engine/core/Component.h"
#include "engine/script/ScriptClass.h"
#include "engine/script/ScriptFunction.h"
#include "engine/ui/Signal.h"

#include <memory>
#include <stdexcept>
#include <string>

namespace engine::script {

template <class... A>
struct ScriptEvent {
  Ref<Component> owner;
  Signal<A...>* (*signal)(Component&) = nullptr;
  const char* name = "";  // "Button.onClick", for messages

  Signal<A...>& Get() const {
    Component* c = owner.get();
    if (!c) throw std::runtime_error(std::string(name) + ": the object has been destroyed");
    return *signal(*c);
  }
};

// One script handler: the function, and the value it is called on (nil: none).
struct ScriptHandler {
  std::shared_ptr<ScriptFunction> fn;
  ScriptValue self;
  const char* event = "";

  template <class... A>
  void operator()(A... args) const {
    try {
      if (self.type() == ScriptType::Nil)
        fn->Call(ScriptValue(args)...);
      else
        fn->Call(self, ScriptValue(args)...);
    } catch (const ScriptError& e) {
      ScriptVM::ReportError(std::string(event) + ": " + e.message() + "\n" + e.traceback());
    }
  }
  bool Same(const ScriptFunction& f, const ScriptValue& s) const { return fn->SameAs(f) && self == s; }
};

// Registers the script class of events with arguments A... once per VM.
template <class... A>
void BindScriptEvent(ScriptVM& vm, std::string_view scriptName, std::string_view description) {
  using Event = ScriptEvent<A...>;
  using Listener = typename Signal<A...>::Listener;
  auto check = [](const Event& e, const std::shared_ptr<ScriptFunction>& fn) {
    if (!fn) throw std::invalid_argument(std::string(e.name) + ": a handler must be a function");
  };
  vm.Class<Event>(scriptName)
      .Doc(description)
      .Method("AddListener",
              [check](const Event& e, std::shared_ptr<ScriptFunction> fn, ScriptValue self) {
                check(e, fn);
                Signal<A...>& signal = e.Get();
                signal.RemoveListenersIf([&](const Listener& l) {
                  const ScriptHandler* h = l.template target<ScriptHandler>();
                  return h && h->Same(*fn, self);
                });
                signal.AddListener(ScriptHandler{std::move(fn), std::move(self), e.name});
              })
      .Doc("Adds fn (called on self when given); adding the same fn and self again keeps one.")
      .Method("RemoveListener",
              [check](const Event& e, std::shared_ptr<ScriptFunction> fn, ScriptValue self) {
                check(e, fn);
                return e.Get().RemoveListenersIf([&](const Listener& l) {
                  const ScriptHandler* h = l.template target<ScriptHandler>();
                  return h && h->Same(*fn, self);
                }) > 0;
              })
      .Doc("Removes fn added with the same self; false when it was not there.")
      .Method("RemoveAllListeners", [](const Event& e) { e.Get().RemoveAllListeners(); })
      .Method("Invoke", [](const Event& e, A... args) { e.Get().Invoke(args...); })
      .Doc("Calls every handler as the component would.")
      .Property("listenerCount", [](const Event& e) { return e.Get().listenerCount(); });
}

// The event member M of a component, as a handle for scripts.
template <auto M>
struct EventOf;
template <class C, class... A, Signal<A...> C::*M>
struct EventOf<M> {
  static std::shared_ptr<ScriptEvent<A...>> Of(C& owner, const char* name) {
    auto e = std::make_shared<ScriptEvent<A...>>();
    e->owner = Ref<Component>(&owner);
    e->signal = [](Component& c) { return &(static_cast<C&>(c).*M); };
    e->name = name;
    return e;
  }
};

}  // namespace engine::script
