/*
 * Reads, prints and compares the variant inside a script value. The index of the alternative held
 * is also its ScriptType, so the variant's order must match the enum's, and a switch on type() may
 * dereference the matching reader unchecked. Readers do not coerce: another kind gives nullopt or
 * null, except that the two vector types convert into each other. Engine objects are held by weak
 * handles, so an object value can outlive its object.
 */
#include "engine/script/ScriptValue.h"

#include "engine/script/ScriptFunction.h"
#include "engine/script/ScriptTable.h"

#include <fmt/format.h>

#include <ostream>

namespace engine::script {

ScriptValue::ScriptValue(std::shared_ptr<ScriptTable> table) {
  // A null pointer leaves the value nil, so a Table value is not created around a pointer that
  // equality would then dereference.
  if (table) v_ = std::move(table);
}

ScriptValue::ScriptValue(std::shared_ptr<ScriptFunction> function) {
  if (function) v_ = std::move(function);
}

// As in Lua, 0, an empty string and even a dead object count as true.
bool ScriptValue::Truthy() const {
  if (IsNil()) return false;
  if (const bool* b = std::get_if<bool>(&v_)) return *b;
  return true;
}

std::optional<bool> ScriptValue::AsBool() const {
  if (const bool* b = std::get_if<bool>(&v_)) return *b;
  return std::nullopt;
}

// A numeric string such as "12" gives nullopt, where Lua arithmetic would convert it.
std::optional<double> ScriptValue::AsNumber() const {
  if (const double* d = std::get_if<double>(&v_)) return *d;
  return std::nullopt;
}

std::optional<Vector2> ScriptValue::AsVector2() const {
  if (const Vector2* v = std::get_if<Vector2>(&v_)) return *v;
  // Drops z: (1, 2, 3) reads as (1, 2).
  if (const Vector3* v = std::get_if<Vector3>(&v_)) return Vector2(v->x, v->y);
  return std::nullopt;
}

std::optional<Vector3> ScriptValue::AsVector3() const {
  if (const Vector3* v = std::get_if<Vector3>(&v_)) return *v;
  if (const Vector2* v = std::get_if<Vector2>(&v_)) return Vector3(*v);
  return std::nullopt;
}

std::optional<Color> ScriptValue::AsColor() const {
  if (const Color* c = std::get_if<Color>(&v_)) return *c;
  return std::nullopt;
}

// Null has two meanings here, not an object or an object that is gone; IsDeadObject tells them
// apart.
Object* ScriptValue::AsObject() const {
  const Ref<Object>* ref = std::get_if<Ref<Object>>(&v_);
  return ref ? ref->get() : nullptr;
}

bool ScriptValue::IsDeadObject() const {
  const Ref<Object>* ref = std::get_if<Ref<Object>>(&v_);
  return ref && !ref->get();
}

const NativeObject* ScriptValue::AsNative() const { return std::get_if<NativeObject>(&v_); }

const ScriptValue::Array* ScriptValue::AsArray() const { return std::get_if<Array>(&v_); }

const std::shared_ptr<ScriptTable>* ScriptValue::AsTable() const {
  return std::get_if<std::shared_ptr<ScriptTable>>(&v_);
}

const std::shared_ptr<ScriptFunction>* ScriptValue::AsFunction() const {
  return std::get_if<std::shared_ptr<ScriptFunction>>(&v_);
}

std::string ScriptValue::ToString() const {
  switch (type()) {
    case ScriptType::Nil: return "nil";
    case ScriptType::Boolean: return *AsBool() ? "true" : "false";
    // Fourteen digits is Lua's own default number format: 3.0 prints as "3" and 1e15 as "1e+15".
    case ScriptType::Number: return fmt::format("{:.14g}", *AsNumber());
    case ScriptType::String: return *AsString();
    case ScriptType::Vector2: return std::get<Vector2>(v_).ToString();
    case ScriptType::Vector3: return std::get<Vector3>(v_).ToString();
    case ScriptType::Color: return std::get<Color>(v_).ToString();
    case ScriptType::Object: {
      Object* obj = AsObject();
      return obj ? obj->ToString() : "null";
    }
    case ScriptType::Native: return "userdata";
    // Prints only the element count, which keeps log lines short for large or nested arrays.
    case ScriptType::Array: return fmt::format("array({})", AsArray()->size());
    case ScriptType::Table: return "table";
    case ScriptType::Function: return "function";
  }
  return "?";
}

std::ostream& operator<<(std::ostream& out, const ScriptValue& v) {
  // Quoted so that the string "nil" can be told from nil. Quotes inside the string are not
  // escaped.
  if (v.type() == ScriptType::String) return out << '"' << *v.AsString() << '"';
  return out << v.ToString();
}

bool operator==(const ScriptValue& a, const ScriptValue& b) {
  // Kinds are compared before contents, so a Vector2 never equals a Vector3, although the readers
  // convert between them.
  if (a.type() != b.type()) return false;
  switch (a.type()) {
    case ScriptType::Nil: return true;
    case ScriptType::Boolean: return *a.AsBool() == *b.AsBool();
    // Plain double comparison: NaN differs from itself, and 0.0 equals -0.0.
    case ScriptType::Number: return *a.AsNumber() == *b.AsNumber();
    case ScriptType::String: return *a.AsString() == *b.AsString();
    case ScriptType::Vector2: return *a.AsVector2() == *b.AsVector2();
    case ScriptType::Vector3: return *a.AsVector3() == *b.AsVector3();
    case ScriptType::Color: return *a.AsColor() == *b.AsColor();
    // Compares the handles themselves, since AsObject would give null for every dead object.
    case ScriptType::Object: return std::get<Ref<Object>>(a.v_) == std::get<Ref<Object>>(b.v_);
    // Identity of the shared object; the recorded type takes no part.
    case ScriptType::Native: return a.AsNative()->ptr == b.AsNative()->ptr;
    // Compares lengths and then elements, coming back to this operator for each pair.
    case ScriptType::Array: return *a.AsArray() == *b.AsArray();
    case ScriptType::Table: return (*a.AsTable())->SameAs(**b.AsTable());
    case ScriptType::Function: return (*a.AsFunction())->SameAs(**b.AsFunction());
  }
  return false;
}

}  // namespace engine::script
