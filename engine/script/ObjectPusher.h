#pragma once
// How objects travel into scripts: engine objects as one userdata per object
// (a weak handle resolved on every use, cached weakly by instance id, so == and
// table keys behave), native objects as one userdata per pointer, enumeration
// values as their boxes, vectors and colours as tables of their value class.
// Binding internals.

#include "engine/core/Object.h"
#include "engine/script/ClassInfo.h"

#include <lua.hpp>

#include <memory>
#include <optional>
#include <typeindex>
#include <unordered_map>

namespace engine::script {

class ClassRegistry;

class ObjectPusher {
 public:
  ObjectPusher(lua_State* L, const ClassRegistry& classes);
  ObjectPusher(const ObjectPusher&) = delete;
  ObjectPusher& operator=(const ObjectPusher&) = delete;

  // Pushes obj's one userdata (nil for null). A new userdata takes the most
  // derived registered class of obj, searching from hint's class.
  void PushObject(lua_State* L, Object* obj, std::type_index hint);
  // Pushes a native object (nil for null) as a userdata of cls.
  void PushNative(lua_State* L, std::shared_ptr<void> ptr, const ClassInfo& cls);
  // Pushes the value box of an enumeration (the member's own box when it is one).
  void PushEnum(lua_State* L, const ClassInfo& cls, int64_t value);
  // The native pointer of box as class t, or null when it is not one.
  static void* NativeAs(const Box& box, std::type_index t);
  // A new userdata box of cls's kind, with cls's instance metatable, on top of L.
  static Box* NewBox(lua_State* L, const ClassInfo& cls, Box::Kind kind);
  // The classes changed: which class an object's type travels as is looked up again.
  void Forget() { resolved_.clear(); }

  // Vectors, colours, rotations and rectangles are script tables carrying the metatable of their
  // script class (the layer's value scripts set these up).
  enum class ValueKind { Vector2, Vector3, Color, Vector4, Quaternion, Rect };
  static constexpr int kValueKinds = 6;
  void SetValueMeta(ValueKind kind, int ref) { valueMeta_[static_cast<int>(kind)] = ref; }
  int valueMeta(ValueKind kind) const { return valueMeta_[static_cast<int>(kind)]; }
  // Pushes a table of the value class with the fields given (names and values).
  void PushValueTable(lua_State* L, ValueKind kind, const float* values, int count) const;
  // Which value class the table at idx belongs to, by its metatable.
  std::optional<ValueKind> ValueKindOf(lua_State* L, int idx) const;

 private:
  const ClassInfo* Resolve(Object* obj, std::type_index hint);

  const ClassRegistry& classes_;
  std::unordered_map<std::type_index, const ClassInfo*> resolved_;
  int objectCache_ = LUA_NOREF;
  int nativeCache_ = LUA_NOREF;
  int valueMeta_[kValueKinds] = {LUA_NOREF, LUA_NOREF, LUA_NOREF, LUA_NOREF, LUA_NOREF, LUA_NOREF};
};

}  // namespace engine::script
