/*
 * Converts ScriptValues to Lua stack values and back. Push chooses by the ScriptValue's type and
 * ToValue by the Lua type, and both turn to the class registry for objects and value classes.
 * PushArgs and CollectResults apply them to the arguments and results of a call. The detail
 * functions give code that holds only a lua_State the same conversions, by finding the VM behind
 * that state.
 */
#include "engine/script/ValueStack.h"

#include "engine/script/ClassRegistry.h"
#include "engine/script/ScriptError.h"
#include "engine/script/ScriptInternal.h"
#include "engine/script/ScriptStack.h"

#include <lua.hpp>

#include <stdexcept>

namespace engine::script {

namespace detail {
ClassRegistry& Classes(lua_State* L) { return VmInternals::From(L)->classes(); }
void PushValue(lua_State* L, const ScriptValue& value) { VmInternals::Values(*VmInternals::From(L)).Push(L, value); }
ScriptValue ReadValue(lua_State* L, int idx) { return VmInternals::Values(*VmInternals::From(L)).ToValue(L, idx); }
}  // namespace detail

void ValueStack::Reserve(lua_State* L, size_t slots) {
  // LUA_MINSTACK slots are always there; beyond them the stack has to grow.
  if (slots > LUA_MINSTACK && !lua_checkstack(L, static_cast<int>(slots))) throw ScriptError("script stack overflow");
}

// Here first is an absolute index: with first 3 and a top of 5, three values are appended in stack
// order. They stay on the Lua stack, so popping them is left to the caller.
void ValueStack::CollectResults(lua_State* L, int first, std::vector<ScriptValue>* out) {
  int top = lua_gettop(L);
  if (top < first) return;
  out->reserve(top - first + 1);
  for (int i = first; i <= top; ++i) out->push_back(ToValue(L, i));
}

void ValueStack::PushArgs(lua_State* L, int base, std::span<const ScriptValue> args) {
  // Push can throw partway, for instance on an unregistered native type inside an array. Resetting
  // the top to base then drops the arguments already pushed together with the half-built table.
  try {
    for (const ScriptValue& a : args) Push(L, a);
  } catch (...) {
    lua_settop(L, base);
    throw;
  }
}

void ValueStack::Push(lua_State* L, const ScriptValue& value) {
  if (const std::string* s = value.AsString()) {  // the common argument
    lua_pushlstring(L, s->data(), s->size());
    return;
  }
  switch (value.type()) {
    case ScriptType::Nil: lua_pushnil(L); return;
    case ScriptType::Boolean: lua_pushboolean(L, *value.AsBool()); return;
    case ScriptType::Number: lua_pushnumber(L, *value.AsNumber()); return;
    case ScriptType::String: Stack<std::string>::Push(L, *value.AsString()); return;
    case ScriptType::Vector2: Stack<Vector2>::Push(L, *value.AsVector2()); return;
    case ScriptType::Vector3: Stack<Vector3>::Push(L, *value.AsVector3()); return;
    case ScriptType::Color: Stack<Color>::Push(L, *value.AsColor()); return;
    case ScriptType::Object: classes_.objects().PushObject(L, value.AsObject(), typeid(Object)); return;
    case ScriptType::Native: {
      const NativeObject* native = value.AsNative();
      const ClassInfo* cls = classes_.Find(native->type);
      if (!cls) throw std::logic_error(std::string("type not registered with the script VM: ") + native->type.name());
      classes_.objects().PushNative(L, native->ptr, *cls);
      return;
    }
    case ScriptType::Array: {
      const auto& items = *value.AsArray();
      lua_createtable(L, static_cast<int>(items.size()), 0);
      // Lua arrays start at 1, so items[0] goes to index 1. Push leaves the item on top with the
      // table at -2, and lua_rawseti pops the item again, so only the table remains after the
      // loop.
      for (size_t i = 0; i < items.size(); ++i) {
        Push(L, items[i]);
        lua_rawseti(L, -2, static_cast<int>(i + 1));
      }
      return;
    }
    case ScriptType::Table: (*value.AsTable())->Push(L); return;
    case ScriptType::Function: (*value.AsFunction())->Push(L); return;
  }
  // Keeps the rule that a normal return leaves exactly one new value on the stack, even for a type
  // the switch does not list.
  lua_pushnil(L);
}

ScriptValue ValueStack::ToValue(lua_State* L, int idx) {
  // A relative index such as -1 would point at another value as soon as a conversion below pushed
  // something.
  idx = detail::AbsIndex(L, idx);
  switch (lua_type(L, idx)) {
    case LUA_TBOOLEAN: return ScriptValue(lua_toboolean(L, idx) != 0);
    case LUA_TNUMBER: return ScriptValue(lua_tonumber(L, idx));
    case LUA_TSTRING: return ScriptValue(Stack<std::string>::Get(L, idx));
    case LUA_TTABLE:
      // Value class instances are plain tables too, so they must be recognised before the general
      // table case.
      if (auto kind = classes_.objects().ValueKindOf(L, idx)) {
        switch (*kind) {
          case ObjectPusher::ValueKind::Vector2: return ScriptValue(Stack<Vector2>::Get(L, idx));
          case ObjectPusher::ValueKind::Vector3: return ScriptValue(Stack<Vector3>::Get(L, idx));
          case ObjectPusher::ValueKind::Color: return ScriptValue(Stack<Color>::Get(L, idx));
          // No C++ form in ScriptValue: they stay script tables.
          case ObjectPusher::ValueKind::Vector4:
          case ObjectPusher::ValueKind::Quaternion:
          case ObjectPusher::ValueKind::Rect: break;
        }
      }
      return ScriptValue(std::make_shared<ScriptTable>(ScriptTable::FromStack(L, idx)));
    case LUA_TFUNCTION: return ScriptValue(std::make_shared<ScriptFunction>(ScriptFunction::FromStack(L, idx)));
    case LUA_TUSERDATA:
      if (const Box* box = TestBox(L, idx)) {
        switch (box->kind) {
          case Box::kObject: return ScriptValue(box->object.get());
          case Box::kNative: return ScriptValue(NativeObject{box->native, box->cls->type});
          // An enum leaves as a bare number; its enum type is not kept.
          case Box::kEnum: return ScriptValue(static_cast<double>(box->enumValue));
        }
      }
      return {};
    default: return {};
  }
}

}  // namespace engine::script
