#pragma once
// Stack<T>: how a C++ type crosses the Lua stack. Each value specialisation has
//   static bool Is(L, idx)    type test, never raises, runs no script code;
//   static T    Get(L, idx)   conversion, after Is said yes;
//   static int  Push(L, v)    pushes v, returns the number of values pushed.
// Bound objects are passed as T& (present and alive), T* (nil or a destroyed
// object reads as null), Ref<T>, or std::shared_ptr<T> for native classes.
// Binding internals.

#include "engine/core/Color.h"
#include "engine/core/Object.h"
#include "engine/core/Quaternion.h"
#include "engine/core/Rect.h"
#include "engine/core/Vector.h"
#include "engine/script/ClassRegistry.h"
#include "engine/script/ScriptArray.h"
#include "engine/script/ScriptFunction.h"
#include "engine/script/ScriptTable.h"
#include "engine/script/ScriptVM.h"
#include "engine/script/ScriptValue.h"

#include <lua.hpp>

#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <vector>

namespace engine::script {

// The primary template marks a type the layer carries as a bound object.
template <class T, class Enable = void>
struct Stack {
  static constexpr bool kValue = false;
};

namespace detail {

// The class registry of the VM that owns L, and the VM's value conversion
// (ValueStack.cpp).
ClassRegistry& Classes(lua_State* L);
void PushValue(lua_State* L, const ScriptValue& value);
ScriptValue ReadValue(lua_State* L, int idx);

inline int AbsIndex(lua_State* L, int idx) {
  return idx > 0 || idx <= LUA_REGISTRYINDEX ? idx : lua_gettop(L) + idx + 1;
}

// rawget(t, name) as a number; false when absent or not a number.
inline bool RawNumber(lua_State* L, int idx, const char* name, double* out) {
  lua_pushstring(L, name);
  lua_rawget(L, idx);
  bool ok = lua_type(L, -1) == LUA_TNUMBER;
  if (ok) *out = lua_tonumber(L, -1);
  lua_pop(L, 1);
  return ok;
}

// Reads count named fields; the first `required` of them must be numbers, the
// others default to fallback.
inline bool ReadFields(lua_State* L, int idx, const char* const* names, int count, int required, float fallback,
                       float* out) {
  if (!lua_istable(L, idx)) return false;
  idx = AbsIndex(L, idx);
  for (int i = 0; i < count; ++i) {
    double v = fallback;
    if (!RawNumber(L, idx, names[i], &v) && i < required) return false;
    out[i] = static_cast<float>(v);
  }
  return true;
}

// The object of the box at idx as T: through the class chain, else a dynamic
// cast. Null when the value is not such an object or the object is gone.
template <class T>
T* ObjectAs(const Box& box) {
  if (box.kind != Box::kObject) return nullptr;
  Object* obj = box.object.get();
  if (!obj) return nullptr;
  if (box.cls->IsA(typeid(T))) return static_cast<T*>(obj);
  return dynamic_cast<T*>(obj);
}

template <class T>
bool ObjectIsA(const Box& box) {
  if (box.kind != Box::kObject) return false;
  return box.cls->IsA(typeid(T)) || dynamic_cast<T*>(box.object.get()) != nullptr;
}

template <class T>
constexpr bool kIsEngine = std::is_base_of_v<Object, std::remove_cv_t<T>>;

}  // namespace detail

template <>
struct Stack<bool> {
  static constexpr bool kValue = true;
  static bool Is(lua_State* L, int i) { return lua_type(L, i) == LUA_TBOOLEAN; }
  static bool Get(lua_State* L, int i) { return lua_toboolean(L, i) != 0; }
  static int Push(lua_State* L, bool b) {
    lua_pushboolean(L, b);
    return 1;
  }
};

template <class T>
struct Stack<T, std::enable_if_t<std::is_arithmetic_v<T> && !std::is_same_v<T, bool>>> {
  static constexpr bool kValue = true;
  // An integer parameter takes only finite numbers that fit once truncated
  // toward zero; anything else fails the call like a wrong type.
  static bool Is(lua_State* L, int i) {
    if (lua_type(L, i) != LUA_TNUMBER) return false;
    if constexpr (std::is_integral_v<T>)
      return FitsInteger<T>(lua_tonumber(L, i));
    else
      return true;
  }
  static T Get(lua_State* L, int i) { return static_cast<T>(lua_tonumber(L, i)); }
  static int Push(lua_State* L, T v) {
    lua_pushnumber(L, static_cast<lua_Number>(v));
    return 1;
  }
};

// Enumerations: a registered enumeration's value box, or a plain number. A
// number must name one of a registered enumeration's values (native code may
// index tables by them).
template <class T>
struct Stack<T, std::enable_if_t<std::is_enum_v<T>>> {
  static constexpr bool kValue = true;
  static bool Is(lua_State* L, int i) {
    if (lua_type(L, i) == LUA_TNUMBER) {
      double n = lua_tonumber(L, i);
      if (!FitsInteger<std::underlying_type_t<T>>(n)) return false;
      const ClassInfo* cls = detail::Classes(L).Find(typeid(T));
      return !cls || !cls->isEnum || cls->enumNames.count(static_cast<int64_t>(n)) > 0;
    }
    const Box* box = TestBox(L, i);
    return box && box->kind == Box::kEnum && box->cls->type == typeid(T);
  }
  static T Get(lua_State* L, int i) {
    if (const Box* box = TestBox(L, i)) return static_cast<T>(box->enumValue);
    return static_cast<T>(static_cast<std::underlying_type_t<T>>(lua_tonumber(L, i)));
  }
  static int Push(lua_State* L, T v) {
    const ClassInfo* cls = detail::Classes(L).Find(typeid(T));
    if (cls && cls->isEnum)
      detail::Classes(L).objects().PushEnum(L, *cls, static_cast<int64_t>(v));
    else
      lua_pushnumber(L, static_cast<lua_Number>(static_cast<int64_t>(v)));
    return 1;
  }
};

template <>
struct Stack<std::string> {
  static constexpr bool kValue = true;
  static bool Is(lua_State* L, int i) { return lua_type(L, i) == LUA_TSTRING || lua_type(L, i) == LUA_TNUMBER; }
  static std::string Get(lua_State* L, int i) {
    size_t n = 0;
    const char* s = lua_tolstring(L, i, &n);
    return std::string(s, n);
  }
  static int Push(lua_State* L, const std::string& s) {
    lua_pushlstring(L, s.data(), s.size());
    return 1;
  }
};

template <>
struct Stack<std::string_view> {
  static constexpr bool kValue = true;
  static bool Is(lua_State* L, int i) { return Stack<std::string>::Is(L, i); }
  // Valid while the argument stays on the stack (the length of a bound call).
  static std::string_view Get(lua_State* L, int i) {
    size_t n = 0;
    const char* s = lua_tolstring(L, i, &n);
    return std::string_view(s, n);
  }
  static int Push(lua_State* L, std::string_view s) {
    lua_pushlstring(L, s.data(), s.size());
    return 1;
  }
};

template <>
struct Stack<const char*> {
  static constexpr bool kValue = true;
  static bool Is(lua_State* L, int i) { return Stack<std::string>::Is(L, i); }
  static const char* Get(lua_State* L, int i) { return lua_tostring(L, i); }
  static int Push(lua_State* L, const char* s) {
    if (s)
      lua_pushstring(L, s);
    else
      lua_pushnil(L);
    return 1;
  }
};

// Absent or nil reads as nullopt; trailing optional parameters may be left out.
template <class T>
struct Stack<std::optional<T>> {
  static constexpr bool kValue = true;
  static constexpr bool kOptional = true;
  static bool Is(lua_State* L, int i) { return lua_isnoneornil(L, i) || Stack<T>::Is(L, i); }
  static std::optional<T> Get(lua_State* L, int i) {
    if (lua_isnoneornil(L, i)) return std::nullopt;
    return Stack<T>::Get(L, i);
  }
  static int Push(lua_State* L, const std::optional<T>& v) {
    if (!v) {
      lua_pushnil(L);
      return 1;
    }
    return Stack<T>::Push(L, *v);
  }
};

template <>
struct Stack<Vector2> {
  static constexpr bool kValue = true;
  static constexpr const char* kNames[2] = {"x", "y"};
  static bool Is(lua_State* L, int i) {
    float v[2];
    return detail::ReadFields(L, i, kNames, 2, 2, 0, v);
  }
  static Vector2 Get(lua_State* L, int i) {
    float v[2] = {0, 0};
    detail::ReadFields(L, i, kNames, 2, 2, 0, v);
    return {v[0], v[1]};
  }
  static int Push(lua_State* L, Vector2 v) {
    float f[2] = {v.x, v.y};
    detail::Classes(L).objects().PushValueTable(L, ObjectPusher::ValueKind::Vector2, f, 2);
    return 1;
  }
};

// A table with numbers x and y; z defaults to 0 (a Vector2 passes as a Vector3).
template <>
struct Stack<Vector3> {
  static constexpr bool kValue = true;
  static constexpr const char* kNames[3] = {"x", "y", "z"};
  static bool Is(lua_State* L, int i) {
    float v[3];
    return detail::ReadFields(L, i, kNames, 3, 2, 0, v);
  }
  static Vector3 Get(lua_State* L, int i) {
    float v[3] = {0, 0, 0};
    detail::ReadFields(L, i, kNames, 3, 2, 0, v);
    return {v[0], v[1], v[2]};
  }
  static int Push(lua_State* L, Vector3 v) {
    float f[3] = {v.x, v.y, v.z};
    detail::Classes(L).objects().PushValueTable(L, ObjectPusher::ValueKind::Vector3, f, 3);
    return 1;
  }
};

// A table with numbers r, g and b; a defaults to 1.
template <>
struct Stack<Color> {
  static constexpr bool kValue = true;
  static constexpr const char* kNames[4] = {"r", "g", "b", "a"};
  static bool Is(lua_State* L, int i) {
    float v[4];
    return detail::ReadFields(L, i, kNames, 4, 3, 1, v);
  }
  static Color Get(lua_State* L, int i) {
    float v[4] = {0, 0, 0, 1};
    detail::ReadFields(L, i, kNames, 4, 3, 1, v);
    return {v[0], v[1], v[2], v[3]};
  }
  static int Push(lua_State* L, Color c) {
    float f[4] = {c.r, c.g, c.b, c.a};
    detail::Classes(L).objects().PushValueTable(L, ObjectPusher::ValueKind::Color, f, 4);
    return 1;
  }
};

namespace detail {
// A value of N float fields named kNames (the first kRequired must be numbers,
// the others default to kFallback), travelling as a table of its value class.
template <class V, ObjectPusher::ValueKind Kind, int N, int Required, int Fallback>
struct FieldsStack {
  static constexpr bool kValue = true;
  static bool Is(lua_State* L, int i) {
    float v[N];
    return ReadFields(L, i, V::kNames, N, Required, Fallback, v);
  }
  static auto Get(lua_State* L, int i) {
    float v[N] = {};
    ReadFields(L, i, V::kNames, N, Required, Fallback, v);
    return V::From(v);
  }
  template <class T>
  static int Push(lua_State* L, const T& value) {
    float f[N];
    V::To(value, f);
    Classes(L).objects().PushValueTable(L, Kind, f, N);
    return 1;
  }
};
struct Vector4Fields {
  static constexpr const char* kNames[4] = {"x", "y", "z", "w"};
  static Vector4 From(const float* v) { return {v[0], v[1], v[2], v[3]}; }
  static void To(const Vector4& q, float* f) { f[0] = q.x, f[1] = q.y, f[2] = q.z, f[3] = q.w; }
};
struct QuaternionFields {
  static constexpr const char* kNames[4] = {"x", "y", "z", "w"};
  static Quaternion From(const float* v) { return {v[0], v[1], v[2], v[3]}; }
  static void To(const Quaternion& q, float* f) { f[0] = q.x, f[1] = q.y, f[2] = q.z, f[3] = q.w; }
};
struct RectFields {
  static constexpr const char* kNames[4] = {"x", "y", "width", "height"};
  static Rect From(const float* v) { return {v[0], v[1], v[2], v[3]}; }
  static void To(const Rect& r, float* f) { f[0] = r.x, f[1] = r.y, f[2] = r.width, f[3] = r.height; }
};
}  // namespace detail

// A table with numbers x, y, z and w.
template <>
struct Stack<Vector4> : detail::FieldsStack<detail::Vector4Fields, ObjectPusher::ValueKind::Vector4, 4, 4, 0> {};
// A table with numbers x, y, z and w (a rotation; w defaults to 1).
template <>
struct Stack<Quaternion> : detail::FieldsStack<detail::QuaternionFields, ObjectPusher::ValueKind::Quaternion, 4, 3, 1> {
};
// A table with numbers x, y, width and height.
template <>
struct Stack<Rect> : detail::FieldsStack<detail::RectFields, ObjectPusher::ValueKind::Rect, 4, 4, 0> {};

// A byte buffer is a script string.
template <>
struct Stack<std::vector<uint8_t>> {
  static constexpr bool kValue = true;
  static bool Is(lua_State* L, int i) { return lua_type(L, i) == LUA_TSTRING; }
  static std::vector<uint8_t> Get(lua_State* L, int i) {
    size_t n = 0;
    const char* s = lua_tolstring(L, i, &n);
    return std::vector<uint8_t>(s, s + n);
  }
  static int Push(lua_State* L, const std::vector<uint8_t>& bytes) {
    lua_pushlstring(L, reinterpret_cast<const char*>(bytes.data()), bytes.size());
    return 1;
  }
};

// Arrays are script tables with elements 1..n.
template <class T>
struct Stack<std::vector<T>, std::enable_if_t<!std::is_same_v<T, uint8_t>>> {
  static constexpr bool kValue = true;
  static bool Is(lua_State* L, int i) {
    if (!lua_istable(L, i)) return false;
    i = detail::AbsIndex(L, i);
    int n = static_cast<int>(lua_objlen(L, i));
    for (int k = 1; k <= n; ++k) {
      lua_rawgeti(L, i, k);
      bool ok = Stack<T>::Is(L, -1);
      lua_pop(L, 1);
      if (!ok) return false;
    }
    return true;
  }
  static std::vector<T> Get(lua_State* L, int i) {
    i = detail::AbsIndex(L, i);
    int n = static_cast<int>(lua_objlen(L, i));
    std::vector<T> out;
    out.reserve(n);
    for (int k = 1; k <= n; ++k) {
      lua_rawgeti(L, i, k);
      out.push_back(Stack<T>::Get(L, -1));
      lua_pop(L, 1);
    }
    return out;
  }
  static int Push(lua_State* L, const std::vector<T>& items) {
    lua_createtable(L, static_cast<int>(items.size()), 0);
    for (size_t k = 0; k < items.size(); ++k) {
      Stack<T>::Push(L, items[k]);
      lua_rawseti(L, -2, static_cast<int>(k + 1));
    }
    return 1;
  }
};

// Array handles (ScriptArray.h): the script class Engine.Array.
template <>
struct Stack<ScriptArray> {
  static constexpr bool kValue = true;
  static bool Is(lua_State* L, int i) {
    const Box* box = TestBox(L, i);
    return box && ObjectPusher::NativeAs(*box, typeid(ScriptArray));
  }
  static ScriptArray Get(lua_State* L, int i) {
    return *static_cast<ScriptArray*>(ObjectPusher::NativeAs(*TestBox(L, i), typeid(ScriptArray)));
  }
  static int Push(lua_State* L, ScriptArray array) {
    const ClassInfo* cls = detail::Classes(L).Find(typeid(ScriptArray));
    if (!cls) throw std::logic_error("type not registered with the script VM: Engine.Array");
    detail::Classes(L).objects().PushNative(L, std::make_shared<ScriptArray>(std::move(array)), *cls);
    return 1;
  }
};

// Any value.
template <>
struct Stack<ScriptValue> {
  static constexpr bool kValue = true;
  static constexpr bool kOptional = true;
  static bool Is(lua_State*, int) { return true; }
  static ScriptValue Get(lua_State* L, int i) { return detail::ReadValue(L, i); }
  static int Push(lua_State* L, const ScriptValue& v) {
    detail::PushValue(L, v);
    return 1;
  }
};

// The remaining arguments of a call as values: a last parameter that takes any
// number of arguments (none included).
struct ScriptArgs {
  std::vector<ScriptValue> values;
};

template <>
struct Stack<ScriptArgs> {
  static constexpr bool kValue = true;
  static constexpr bool kOptional = true;
  static constexpr bool kRest = true;
  static bool Is(lua_State*, int) { return true; }
  static ScriptArgs Get(lua_State* L, int i) {
    ScriptArgs args;
    for (int k = i, top = lua_gettop(L); k <= top; ++k) args.values.push_back(detail::ReadValue(L, k));
    return args;
  }
};

namespace detail {
// A reference type R (function or table) held by value or shared. Nil reads as
// an empty (or null) reference; a shared one lets every holder see a Release
// made by one of them.
template <class R, int LuaType>
struct RefStack {
  static constexpr bool kValue = true;
  static bool Is(lua_State* L, int i) { return lua_isnoneornil(L, i) || lua_type(L, i) == LuaType; }
  static R Get(lua_State* L, int i) { return R::FromStack(L, i); }
  static int Push(lua_State* L, const R& r) {
    r.Push(L);
    return 1;
  }
};
template <class R, int LuaType>
struct SharedRefStack {
  static constexpr bool kValue = true;
  static bool Is(lua_State* L, int i) { return RefStack<R, LuaType>::Is(L, i); }
  static std::shared_ptr<R> Get(lua_State* L, int i) {
    if (lua_type(L, i) != LuaType) return nullptr;
    return std::make_shared<R>(R::FromStack(L, i));
  }
  static int Push(lua_State* L, const std::shared_ptr<R>& r) {
    if (r)
      r->Push(L);
    else
      lua_pushnil(L);
    return 1;
  }
};
}  // namespace detail

template <>
struct Stack<ScriptFunction> : detail::RefStack<ScriptFunction, LUA_TFUNCTION> {};
template <>
struct Stack<std::shared_ptr<ScriptFunction>> : detail::SharedRefStack<ScriptFunction, LUA_TFUNCTION> {};
template <>
struct Stack<ScriptTable> : detail::RefStack<ScriptTable, LUA_TTABLE> {};
template <>
struct Stack<std::shared_ptr<ScriptTable>> : detail::SharedRefStack<ScriptTable, LUA_TTABLE> {};

// The VM's native handle, for scripts that pass it back to native code.
template <>
struct Stack<lua_State*> {
  static constexpr bool kValue = true;
  static int Push(lua_State* L, lua_State* state) {
    lua_pushlightuserdata(L, state);
    return 1;
  }
};

// Pointers to bound objects: nil, or a userdata of the class or a derived one.
// A destroyed engine object reads as null, like nil.
template <class T>
struct Stack<T*, std::enable_if_t<std::is_class_v<T>>> {
  static constexpr bool kValue = true;
  using U = std::remove_cv_t<T>;
  static bool Is(lua_State* L, int i) {
    if (lua_isnoneornil(L, i)) return true;
    const Box* box = TestBox(L, i);
    if (!box) return false;
    if constexpr (detail::kIsEngine<U>)
      return detail::ObjectIsA<U>(*box);
    else
      return ObjectPusher::NativeAs(*box, typeid(U)) != nullptr;
  }
  // After Is: nil, or one of the layer's boxes.
  static T* Get(lua_State* L, int i) {
    const Box* box = static_cast<const Box*>(lua_touserdata(L, i));
    if (!box) return nullptr;
    if constexpr (detail::kIsEngine<U>)
      return detail::ObjectAs<U>(*box);
    else
      return static_cast<U*>(ObjectPusher::NativeAs(*box, typeid(U)));
  }
  static int Push(lua_State* L, T* obj) {
    static_assert(detail::kIsEngine<U>, "native objects are pushed as std::shared_ptr");
    detail::Classes(L).objects().PushObject(L, const_cast<U*>(obj), typeid(U));
    return 1;
  }
};

template <class T>
struct Stack<Ref<T>> {
  static constexpr bool kValue = true;
  static bool Is(lua_State* L, int i) { return Stack<T*>::Is(L, i); }
  static Ref<T> Get(lua_State* L, int i) { return Ref<T>(Stack<T*>::Get(L, i)); }
  static int Push(lua_State* L, const Ref<T>& ref) { return Stack<T*>::Push(L, ref.get()); }
};

// A bound object by reference: present and, for engine objects, alive.
template <class T>
struct Stack<T&, std::enable_if_t<std::is_class_v<T>>> {
  static constexpr bool kValue = true;
  using U = std::remove_cv_t<T>;
  static bool Is(lua_State* L, int i) {
    const Box* box = TestBox(L, i);
    if (!box) return false;
    if constexpr (detail::kIsEngine<U>)
      return detail::ObjectAs<U>(*box) != nullptr;
    else
      return ObjectPusher::NativeAs(*box, typeid(U)) != nullptr;
  }
  static T& Get(lua_State* L, int i) { return *Stack<T*>::Get(L, i); }
};

// Native objects shared with scripts.
template <class T>
struct Stack<std::shared_ptr<T>,
             std::enable_if_t<!std::is_same_v<T, ScriptFunction> && !std::is_same_v<T, ScriptTable>>> {
  static constexpr bool kValue = true;
  static_assert(!detail::kIsEngine<T>, "engine objects travel as pointers or Ref");
  static bool Is(lua_State* L, int i) { return Stack<T*>::Is(L, i); }
  static std::shared_ptr<T> Get(lua_State* L, int i) {
    const Box* box = TestBox(L, i);
    if (!box) return nullptr;
    void* p = ObjectPusher::NativeAs(*box, typeid(T));
    return p ? std::shared_ptr<T>(box->native, static_cast<T*>(p)) : nullptr;
  }
  static int Push(lua_State* L, const std::shared_ptr<T>& ptr) {
    const ClassInfo* cls = detail::Classes(L).Find(typeid(T));
    if (!cls) throw std::logic_error(std::string("type not registered with the script VM: ") + typeid(T).name());
    detail::Classes(L).objects().PushNative(L, std::const_pointer_cast<std::remove_cv_t<T>>(ptr), *cls);
    return 1;
  }
};

// Several results.
template <class... A>
struct Stack<std::tuple<A...>> {
  static constexpr bool kValue = true;
  static int Push(lua_State* L, const std::tuple<A...>& values) {
    return std::apply([L](const auto&... v) { return (Stack<std::decay_t<decltype(v)>>::Push(L, v) + ... + 0); },
                      values);
  }
};

// How a parameter of type P is read: value types by their decayed type, bound
// classes by reference or pointer.
template <class P>
using ParamStack = std::conditional_t<std::is_lvalue_reference_v<P> && std::is_class_v<std::remove_cvref_t<P>> &&
                                          !Stack<std::remove_cvref_t<P>>::kValue,
                                      Stack<std::remove_reference_t<P>&>, Stack<std::decay_t<P>>>;

template <class S>
concept OptionalStack = requires {
  S::kOptional;
};
template <class S>
concept RestStack = requires {
  S::kRest;
};

}  // namespace engine::script
