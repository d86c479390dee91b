#pragma once
// Class and enumeration registration.
//
//   vm.Class<Counter>("Game.Counter")        // table Counter inside global Game
//       .Base<CounterBase>()                 // inherits members, passes as one
//       .Constructor<int>()                  // Counter.New(n); only when registered
//       .Method("Add", &Counter::Add)        // c:Add(1)
//       .Method("Add", [](Counter& c, const std::string& s) { ... })   // an overload
//       .Function("Parse", &Counter::Parse)  // Counter.Parse("3")
//       .Property("value", &Counter::value)  // read-only
//       .Property("step", &Counter::step, &Counter::set_step)
//       .StaticVariable("limit", &Counter::Limit)   // Limit() returns a reference
//       .Constant("MAX", 100);
//   vm.Enum<Mode>("Game.Mode").Value("Fast", Mode::Fast);   // plus Mode.IntToEnum(n)
//
// Overloads are tried in registration order; the first whose argument count and
// types fit is called. A call that fits none raises "invalid arguments to
// method: Game.Counter.Add" (for New: "invalid arguments to ctor method:
// Game.Counter.New"). Methods, functions and properties are plain member
// function pointers or callables; a method's first parameter is the object.
// A C++ exception thrown by a bound function becomes a script error.

#include "engine/script/ClassRegistry.h"
#include "engine/script/ScriptStack.h"
#include "engine/script/ScriptVM.h"

#include <functional>
#include <memory>
#include <string_view>
#include <type_traits>
#include <utility>

namespace engine::script {

namespace detail {

template <class... P>
struct Params {};

template <class T, template <class...> class Tmpl>
struct IsSpecialization : std::false_type {};
template <class T>
struct RefTarget;
template <class T>
struct RefTarget<Ref<T>> {
  using type = T;
};
template <template <class...> class Tmpl, class... A>
struct IsSpecialization<Tmpl<A...>, Tmpl> : std::true_type {};

// Return type and parameter list of a function pointer, member function pointer
// (the object becomes the first parameter) or callable object.
template <class F>
struct Sig;
template <class R, class... A>
struct Sig<R (*)(A...)> {
  using Ret = R;
  using Args = Params<A...>;
};
template <class R, class... A>
struct Sig<R (*)(A...) noexcept> : Sig<R (*)(A...)> {};
template <class R, class C, class... A>
struct Sig<R (C::*)(A...)> {
  using Ret = R;
  using Args = Params<C&, A...>;
};
template <class R, class C, class... A>
struct Sig<R (C::*)(A...) const> {
  using Ret = R;
  using Args = Params<const C&, A...>;
};
template <class R, class C, class... A>
struct Sig<R (C::*)(A...) noexcept> : Sig<R (C::*)(A...)> {};
template <class R, class C, class... A>
struct Sig<R (C::*)(A...) const noexcept> : Sig<R (C::*)(A...) const> {};

template <class M>
struct CallOperator;
template <class R, class C, class... A>
struct CallOperator<R (C::*)(A...) const> {
  using Ret = R;
  using Args = Params<A...>;
};
template <class R, class C, class... A>
struct CallOperator<R (C::*)(A...)> : CallOperator<R (C::*)(A...) const> {};
template <class R, class C, class... A>
struct CallOperator<R (C::*)(A...) const noexcept> : CallOperator<R (C::*)(A...) const> {};

template <class F>
requires requires { &F::operator(); }
struct Sig<F> : CallOperator<decltype(&F::operator())> {};

template <class... P>
constexpr int TrailingOptional() {
  constexpr bool optional[] = {OptionalStack<ParamStack<P>>..., false};
  int n = 0;
  for (int i = static_cast<int>(sizeof...(P)) - 1; i >= 0 && optional[i]; --i) ++n;
  return n;
}

// How a result of type R is pushed: by value, or a bound object returned by
// reference as its pointer.
template <class R>
int PushResult(lua_State* L, R&& r) {
  using D = std::decay_t<R>;
  if constexpr (std::is_lvalue_reference_v<R> && std::is_class_v<D> && !Stack<D>::kValue) {
    return Stack<D*>::Push(L, &r);
  } else {
    return Stack<D>::Push(L, std::forward<R>(r));
  }
}

// What a C++ parameter or result type is to scripts, for the API reference.
template <class T>
struct TypeOf {
  static TypeRef Get() {
    using U = std::remove_cvref_t<T>;
    TypeRef r;
    if constexpr (std::is_void_v<U>) {
      r.builtin = "nil";
    } else if constexpr (std::is_same_v<U, bool>) {
      r.builtin = "boolean";
    } else if constexpr (std::is_enum_v<U>) {
      r.builtin = "number";
      r.type = &typeid(U);
    } else if constexpr (std::is_arithmetic_v<U>) {
      r.builtin = "number";
    } else if constexpr (std::is_same_v<U, std::string> || std::is_same_v<U, std::string_view> ||
                         std::is_same_v<U, const char*>) {
      r.builtin = "string";
    } else if constexpr (std::is_same_v<U, Vector2>) {
      r.builtin = "Vector2";
    } else if constexpr (std::is_same_v<U, Vector3>) {
      r.builtin = "Vector3";
    } else if constexpr (std::is_same_v<U, Vector4>) {
      r.builtin = "Vector4";
    } else if constexpr (std::is_same_v<U, Color>) {
      r.builtin = "Color";
    } else if constexpr (std::is_same_v<U, Quaternion>) {
      r.builtin = "Quaternion";
    } else if constexpr (std::is_same_v<U, Rect>) {
      r.builtin = "Rect";
    } else if constexpr (std::is_same_v<U, ScriptValue>) {
      r.builtin = "any";
    } else if constexpr (std::is_same_v<U, ScriptArgs>) {
      r.builtin = "...";
    } else if constexpr (std::is_same_v<U, ScriptFunction> || std::is_same_v<U, std::shared_ptr<ScriptFunction>>) {
      r.builtin = "function";
    } else if constexpr (std::is_same_v<U, ScriptTable> || std::is_same_v<U, std::shared_ptr<ScriptTable>>) {
      r.builtin = "table";
    } else if constexpr (std::is_same_v<U, ScriptArray>) {
      r.builtin = "Engine.Array";
    } else if constexpr (std::is_same_v<U, std::vector<uint8_t>>) {
      r.builtin = "string";
    } else if constexpr (std::is_same_v<U, lua_State*>) {
      r.builtin = "userdata";
    } else if constexpr (IsSpecialization<U, std::optional>::value) {
      r = TypeOf<typename U::value_type>::Get();
      r.optional = true;
    } else if constexpr (IsSpecialization<U, std::vector>::value) {
      r = TypeOf<typename U::value_type>::Get();
      r.array = true;
    } else if constexpr (IsSpecialization<U, std::shared_ptr>::value) {
      r = TypeOf<typename U::element_type>::Get();
    } else if constexpr (IsSpecialization<U, Ref>::value) {
      r = TypeOf<typename RefTarget<U>::type*>::Get();
    } else if constexpr (std::is_pointer_v<U>) {
      r = TypeOf<std::remove_pointer_t<U>>::Get();
    } else if constexpr (IsSpecialization<U, std::tuple>::value) {
      r.builtin = "values";
    } else if constexpr (std::is_class_v<U>) {
      r.builtin = "object";
      r.type = &typeid(U);
    }
    return r;
  }
};

// More arguments than a script call can ever pass.
constexpr int kAnyCount = 1 << 20;

template <class F, class R, class... P>
class Bound final : public Callable {
 public:
  explicit Bound(F f) : f_(std::move(f)) {
    params = {TypeOf<P>::Get()...};
    result = TypeOf<R>::Get();
    maxArgs = static_cast<int>(sizeof...(P));
    minArgs = maxArgs - TrailingOptional<P...>();
    if constexpr (sizeof...(P) > 0) {
      using Last = std::tuple_element_t<sizeof...(P) - 1, std::tuple<P...>>;
      if constexpr (RestStack<ParamStack<Last>>) maxArgs = kAnyCount;
    }
  }
  bool Check(lua_State* L) const override { return CheckAll(L, std::index_sequence_for<P...>{}); }
  int Call(lua_State* L) const override { return CallAll(L, std::index_sequence_for<P...>{}); }

 private:
  template <size_t... I>
  bool CheckAll([[maybe_unused]] lua_State* L, std::index_sequence<I...>) const {
    return (ParamStack<P>::Is(L, static_cast<int>(I) + 1) && ...);
  }
  template <size_t... I>
  int CallAll([[maybe_unused]] lua_State* L, std::index_sequence<I...>) const {
    if constexpr (std::is_void_v<R>) {
      std::invoke(f_, ParamStack<P>::Get(L, static_cast<int>(I) + 1)...);
      return 0;
    } else {
      return PushResult<R>(L, std::invoke(f_, ParamStack<P>::Get(L, static_cast<int>(I) + 1)...));
    }
  }
  F f_;
};

template <class F, class R, class... P>
std::unique_ptr<Callable> MakeBound(F f, Params<P...>) {
  return std::make_unique<Bound<F, R, P...>>(std::move(f));
}

template <class F>
std::unique_ptr<Callable> MakeCallable(F f) {
  using S = Sig<std::decay_t<F>>;
  return MakeBound<std::decay_t<F>, typename S::Ret>(std::move(f), typename S::Args{});
}

}  // namespace detail

template <class T>
class ClassBuilder {
 public:
  ClassBuilder(ScriptVM& vm, std::string_view scriptName)
      : classes_(vm.classes()), cls_(classes_.Get(typeid(T), detail::kIsEngine<T>)) {
    if constexpr (detail::kIsEngine<T>)
      cls_.isInstance = [](const Object* o) { return dynamic_cast<const T*>(o) != nullptr; };
    classes_.Publish(cls_, scriptName);
  }

  // Members of B are reachable through T, and a T passes where a B is expected.
  template <class B>
  ClassBuilder& Base() {
    static_assert(std::is_base_of_v<B, T> && !std::is_same_v<B, T>);
    ClassInfo& base = classes_.Get(typeid(B), detail::kIsEngine<B>);
    if constexpr (detail::kIsEngine<B>)
      base.isInstance = [](const Object* o) { return dynamic_cast<const B*>(o) != nullptr; };
    classes_.SetBase(cls_, base, [](void* p) -> void* { return static_cast<B*>(static_cast<T*>(p)); });
    return *this;
  }

  // obj:name(...): f is a member function pointer, or a callable whose first
  // parameter is the object.
  template <class F>
  ClassBuilder& Method(std::string_view name, F f) {
    classes_.AddFunction(cls_, name, detail::MakeCallable(std::move(f)), true);
    return Touched(name, ClassInfo::Member::kMethod);
  }
  // Class.name(...).
  template <class F>
  ClassBuilder& Function(std::string_view name, F f) {
    classes_.AddFunction(cls_, name, detail::MakeCallable(std::move(f)), false);
    return Touched(name, ClassInfo::Member::kFunction);
  }
  // obj.name, read-only: getter takes the object.
  template <class G>
  ClassBuilder& Property(std::string_view name, G getter) {
    classes_.AddGetter(cls_, name, detail::MakeCallable(std::move(getter)), false);
    return Touched(name, ClassInfo::Member::kProperty);
  }
  // obj.name, readable and writable: setter takes the object and the value.
  template <class G, class S>
  ClassBuilder& Property(std::string_view name, G getter, S setter) {
    Property(name, std::move(getter));
    classes_.AddSetter(cls_, name, detail::MakeCallable(std::move(setter)), false);
    return *this;
  }
  // obj.name for a data member, readable and writable.
  template <class V, class C>
  ClassBuilder& Field(std::string_view name, V C::*member) {
    return Property(
        name, [member](const C& c) -> const V& { return c.*member; },
        [member](C& c, V v) { c.*member = std::move(v); });
  }
  // obj[n] for a number n: getter takes the object and the number. Other keys
  // read members as usual.
  template <class G>
  ClassBuilder& Indexer(G getter) {
    classes_.SetIndexer(cls_, detail::MakeCallable(std::move(getter)));
    return *this;
  }
  // #obj: f takes the object.
  template <class F>
  ClassBuilder& Length(F f) {
    classes_.SetLength(cls_, detail::MakeCallable(std::move(f)));
    return *this;
  }
  // Class.name, read-only.
  template <class G>
  ClassBuilder& StaticProperty(std::string_view name, G getter) {
    classes_.AddGetter(cls_, name, detail::MakeCallable(std::move(getter)), true);
    return Touched(name, ClassInfo::Member::kStaticProperty);
  }
  template <class G, class S>
  ClassBuilder& StaticProperty(std::string_view name, G getter, S setter) {
    StaticProperty(name, std::move(getter));
    classes_.AddSetter(cls_, name, detail::MakeCallable(std::move(setter)), true);
    return *this;
  }
  // Class.name, readable and writable, through an accessor returning a reference.
  template <class F>
  ClassBuilder& StaticVariable(std::string_view name, F ref) {
    using V = std::remove_cvref_t<decltype(ref())>;
    return StaticProperty(
        name, [ref]() -> const V& { return ref(); }, [ref](V v) { ref() = std::move(v); });
  }
  // Class.name (and obj.name), a fixed value.
  template <class V>
  ClassBuilder& Constant(std::string_view name, V value) {
    detail::PushResult<V&>(classes_.state(), value);
    classes_.AddConstant(cls_, name);
    return Touched(name, ClassInfo::Member::kConstant);
  }
  // Class.New(args...) making a shared native object.
  template <class... A>
  ClassBuilder& Constructor() {
    static_assert(!detail::kIsEngine<T>, "engine objects are created by a factory");
    return Constructor([](A... args) { return std::make_shared<T>(std::move(args)...); });
  }
  // Class.New(...) through a factory.
  template <class F>
  ClassBuilder& Constructor(F factory) {
    classes_.AddConstructor(cls_, detail::MakeCallable(std::move(factory)));
    return Touched("New", ClassInfo::Member::kFunction);
  }

  // One line for the API reference: describes the member registered just
  // before, or the class when this builder registered none yet.
  ClassBuilder& Doc(std::string_view text) {
    if (lastName_.empty())
      cls_.description = std::string(text);
    else
      cls_.MemberNamed(lastName_, lastKind_).description = std::string(text);
    return *this;
  }

  ClassInfo& info() { return cls_; }

 private:
  ClassBuilder& Touched(std::string_view name, ClassInfo::Member::Kind kind) {
    lastName_ = std::string(name);
    lastKind_ = kind;
    return *this;
  }
  std::string lastName_;
  ClassInfo::Member::Kind lastKind_ = ClassInfo::Member::kMethod;

  ClassRegistry& classes_;
  ClassInfo& cls_;
};

// Enumerations: a table of value constants plus IntToEnum(n); each value knows
// its name (tostring) and its number (ToInt).
template <class E>
class EnumBuilder {
 public:
  EnumBuilder(ScriptVM& vm, std::string_view scriptName)
      : classes_(vm.classes()), cls_(classes_.Get(typeid(E), false)) {
    static_assert(std::is_enum_v<E>);
    cls_.isEnum = true;
    classes_.Publish(cls_, scriptName);
    classes_.AddFunction(cls_, "IntToEnum",
                         detail::MakeCallable([](std::underlying_type_t<E> n) { return static_cast<E>(n); }), false);
    classes_.AddFunction(cls_, "ToInt",
                         detail::MakeCallable([](E e) { return static_cast<double>(static_cast<int64_t>(e)); }), true);
  }
  // One line for the API reference, describing the enumeration.
  EnumBuilder& Doc(std::string_view text) {
    cls_.description = std::string(text);
    return *this;
  }
  EnumBuilder& Value(std::string_view name, E value) {
    classes_.AddEnumMember(cls_, name, static_cast<int64_t>(value));
    return *this;
  }

 private:
  ClassRegistry& classes_;
  ClassInfo& cls_;
};

template <class T>
ClassBuilder<T> ScriptVM::Class(std::string_view scriptName) {
  return ClassBuilder<T>(*this, scriptName);
}

template <class E>
EnumBuilder<E> ScriptVM::Enum(std::string_view scriptName) {
  return EnumBuilder<E>(*this, scriptName);
}

}  // namespace engine::script
