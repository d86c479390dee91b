#pragma once
// ScriptValue: one value crossing between C++ and the script VM, without the Lua
// headers. Numbers, booleans, strings (which also carry byte buffers), nil,
// vectors and colours, engine objects (as weak handles), other native objects
// (shared), arrays, and references to script tables and functions.
//
// Going into the VM: an array becomes a fresh table, an engine object its one
// userdata, a byte buffer a string. Coming out: tables tagged as vectors or
// colours become those values, other tables become table references; values
// with no C++ form (threads, foreign userdata) become nil.

#include "engine/core/Color.h"
#include "engine/core/Object.h"
#include "engine/core/Vector.h"

#include <cmath>
#include <cstdint>
#include <iosfwd>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <variant>
#include <vector>

namespace engine::script {

class ScriptFunction;
class ScriptTable;

// A script number fits integer type I once truncated toward zero: finite and
// inside I's range (casting anything else is undefined).
template <class I>
bool FitsInteger(double n) {
  static_assert(std::is_integral_v<I>);
  if (!std::isfinite(n)) return false;
  double t = std::trunc(n);
  const double limit = std::ldexp(1.0, std::numeric_limits<I>::digits);
  return t >= (std::is_signed_v<I> ? -limit : 0.0) && t < limit;
}

enum class ScriptType { Nil, Boolean, Number, String, Vector2, Vector3, Color, Object, Native, Array, Table, Function };

// A native object that is not an engine object: shared between C++ and scripts.
struct NativeObject {
  std::shared_ptr<void> ptr;
  std::type_index type;
};

class ScriptValue {
 public:
  using Array = std::vector<ScriptValue>;

  ScriptValue() = default;
  ScriptValue(std::nullptr_t) {}
  ScriptValue(std::nullopt_t) {}
  ScriptValue(bool b) : v_(b) {}
  template <class N>
  requires(std::is_arithmetic_v<N> && !std::is_same_v<N, bool>) ScriptValue(N n) : v_(static_cast<double>(n)) {}
  template <class E>
  requires std::is_enum_v<E> ScriptValue(E e) : v_(static_cast<double>(static_cast<std::underlying_type_t<E>>(e))) {}
  ScriptValue(const char* s) {
    if (s) v_ = std::string(s);
  }
  ScriptValue(std::string s) : v_(std::move(s)) {}
  ScriptValue(std::string_view s) : v_(std::string(s)) {}
  // A byte buffer travels as a script string.
  ScriptValue(const std::vector<uint8_t>& bytes) : v_(std::string(bytes.begin(), bytes.end())) {}
  ScriptValue(Vector2 v) : v_(v) {}
  ScriptValue(Vector3 v) : v_(v) {}
  ScriptValue(Color c) : v_(c) {}
  template <class T>
  requires std::is_base_of_v<Object, T> ScriptValue(T* obj) {
    if (obj) v_ = Ref<Object>(static_cast<Object*>(obj));
  }
  template <class T>
  requires std::is_base_of_v<Object, T> ScriptValue(const Ref<T>& ref) : ScriptValue(ref.get()) {}
  template <class T>
  requires(!std::is_base_of_v<Object, T> && !std::is_same_v<std::remove_cv_t<T>, ScriptTable> &&
           !std::is_same_v<std::remove_cv_t<T>, ScriptFunction>) ScriptValue(std::shared_ptr<T> native) {
    if (native)
      v_ = NativeObject{std::static_pointer_cast<void>(std::const_pointer_cast<std::remove_cv_t<T>>(native)),
                        std::type_index(typeid(T))};
  }
  ScriptValue(std::shared_ptr<ScriptTable> table);
  ScriptValue(std::shared_ptr<ScriptFunction> function);
  ScriptValue(Array items) : v_(std::move(items)) {}
  ScriptValue(NativeObject native) : v_(std::move(native)) {}
  template <class T>
  requires(!std::is_same_v<T, ScriptValue> && !std::is_same_v<T, uint8_t>) ScriptValue(const std::vector<T>& items)
      : v_(Array(items.begin(), items.end())) {}
  template <class T>
  ScriptValue(const std::optional<T>& value) {
    if (value) *this = ScriptValue(*value);
  }

  ScriptType type() const { return static_cast<ScriptType>(v_.index()); }
  bool IsNil() const { return type() == ScriptType::Nil; }
  // Lua truthiness: everything but nil and false.
  bool Truthy() const;

  std::optional<bool> AsBool() const;
  std::optional<double> AsNumber() const;
  const std::string* AsString() const { return std::get_if<std::string>(&v_); }
  std::optional<Vector2> AsVector2() const;
  std::optional<Vector3> AsVector3() const;
  std::optional<Color> AsColor() const;
  // The engine object, or null when this is none or the object is gone.
  Object* AsObject() const;
  template <class T>
  T* AsObject() const {
    return dynamic_cast<T*>(AsObject());
  }
  // True for an engine object whose object has been destroyed.
  bool IsDeadObject() const;
  const NativeObject* AsNative() const;
  template <class T>
  std::shared_ptr<T> AsNative() const {
    const NativeObject* n = AsNative();
    if (!n || n->type != std::type_index(typeid(T))) return nullptr;
    return std::static_pointer_cast<T>(n->ptr);
  }
  const Array* AsArray() const;
  const std::shared_ptr<ScriptTable>* AsTable() const;
  const std::shared_ptr<ScriptFunction>* AsFunction() const;

  // Converts to R: numbers, booleans, strings, vectors, colours, engine object
  // pointers, std::optional of those (nullopt for nil), or ScriptValue itself.
  // A value of another kind, or a number that does not fit an integer R,
  // gives R's empty value.
  template <class R>
  R To() const;

  // A text form for logs: "nil", "true", "3.5", the string itself, "(1.00, 2.00)",
  // "name (Type)" or "null" for objects, "table", "function", ...
  std::string ToString() const;

  friend bool operator==(const ScriptValue& a, const ScriptValue& b);
  friend std::ostream& operator<<(std::ostream& out, const ScriptValue& v);

 private:
  std::variant<std::monostate, bool, double, std::string, Vector2, Vector3, Color, Ref<Object>, NativeObject, Array,
               std::shared_ptr<ScriptTable>, std::shared_ptr<ScriptFunction>>
      v_;
};

namespace detail {
template <class T>
struct IsOptional : std::false_type {};
template <class T>
struct IsOptional<std::optional<T>> : std::true_type {};
}  // namespace detail

template <class R>
R ScriptValue::To() const {
  if constexpr (std::is_same_v<R, ScriptValue>) {
    return *this;
  } else if constexpr (detail::IsOptional<R>::value) {
    if (IsNil()) return std::nullopt;
    return To<typename R::value_type>();
  } else if constexpr (std::is_same_v<R, bool>) {
    return Truthy();
  } else if constexpr (std::is_enum_v<R>) {
    double n = AsNumber().value_or(0);
    return FitsInteger<std::underlying_type_t<R>>(n) ? static_cast<R>(static_cast<std::underlying_type_t<R>>(n)) : R();
  } else if constexpr (std::is_integral_v<R>) {
    double n = AsNumber().value_or(0);
    return FitsInteger<R>(n) ? static_cast<R>(n) : R();
  } else if constexpr (std::is_arithmetic_v<R>) {
    return static_cast<R>(AsNumber().value_or(0));
  } else if constexpr (std::is_same_v<R, std::string>) {
    const std::string* s = AsString();
    return s ? *s : std::string();
  } else if constexpr (std::is_same_v<R, Vector2>) {
    return AsVector2().value_or(Vector2());
  } else if constexpr (std::is_same_v<R, Vector3>) {
    return AsVector3().value_or(Vector3());
  } else if constexpr (std::is_same_v<R, Color>) {
    return AsColor().value_or(Color());
  } else if constexpr (std::is_pointer_v<R> && std::is_base_of_v<Object, std::remove_pointer_t<R>>) {
    return AsObject<std::remove_pointer_t<R>>();
  } else {
    static_assert(sizeof(R) == 0, "ScriptValue::To: unsupported type");
  }
}

}  // namespace engine::script
