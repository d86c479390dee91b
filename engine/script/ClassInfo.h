#pragma once
// What a bound class is inside one VM: its overloads, its accessors, the
// registry tables that hold them, and the userdata payload that carries an
// object of it into scripts. Binding internals.
//
// Layout of a class in the VM:
//   class table   (published at its script name) raw: functions and methods;
//                 its metatable resolves constants, static properties and
//                 inherited statics, and guards writes to them;
//   getters       name -> property getter (light userdata) or constant value;
//   setters       name -> property setter;
//   statics       name -> static getter or constant; staticSetters likewise;
//   instance metatable   __index / __newindex walk the class chain,
//                 __eq / __tostring / __gc shared by all classes.

#include "engine/core/Object.h"

#include <lua.hpp>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <typeinfo>
#include <vector>

namespace engine::script {

struct ClassInfo;

// What a parameter or result is, for the API reference: a bound class or
// enumeration (type), or a script type by name ("number", "string"...).
struct TypeRef {
  const char* builtin = "nil";
  const std::type_info* type = nullptr;
  bool optional = false;
  bool array = false;
};

// One bound overload: checks the Lua arguments at 1..n without raising, and
// calls (converting, invoking, pushing results). Call may throw C++ exceptions;
// the dispatcher turns them into script errors.
class Callable {
 public:
  virtual ~Callable() = default;
  virtual bool Check(lua_State* L) const = 0;
  virtual int Call(lua_State* L) const = 0;
  int minArgs = 0;
  int maxArgs = 0;
  std::vector<TypeRef> params;
  TypeRef result;
};

// Every overload registered under one name of one class.
struct FunctionSet {
  std::string qualifiedName;  // "LuaTween.MoveTo", for messages
  bool method = false;        // instance method: the object comes first
  bool constructor = false;
  std::vector<std::unique_ptr<Callable>> overloads;
};

// The payload of every userdata the layer creates.
struct Box {
  static constexpr uint32_t kMagic = 0x5c0b0b5c;
  enum Kind : uint8_t { kObject, kNative, kEnum };

  uint32_t magic = kMagic;
  Kind kind = kObject;
  int objectId = 0;  // engine objects: identity even once the object is gone
  const ClassInfo* cls = nullptr;
  Ref<Object> object;
  std::shared_ptr<void> native;  // native objects: the pointer of cls's type
  int64_t enumValue = 0;
};

// The box at idx, or null when the value is not one of the layer's userdata.
inline Box* TestBox(lua_State* L, int idx) {
  if (lua_type(L, idx) != LUA_TUSERDATA || lua_objlen(L, idx) != sizeof(Box)) return nullptr;
  Box* box = static_cast<Box*>(lua_touserdata(L, idx));
  return box->magic == Box::kMagic ? box : nullptr;
}

struct ClassInfo {
  ClassInfo(std::type_index t, bool engine) : type(t), engineObject(engine) {}

  std::string name;  // script name; empty while known only as somebody's base
  std::type_index type;
  bool engineObject;
  bool isEnum = false;
  ClassInfo* base = nullptr;
  void* (*toBase)(void*) = nullptr;  // native classes: own pointer to base pointer
  std::function<bool(const Object*)> isInstance;
  std::vector<ClassInfo*> derived;
  std::map<int64_t, std::string> enumNames;

  int table = LUA_NOREF;
  int meta = LUA_NOREF;
  int getters = LUA_NOREF;
  int getterFns = LUA_NOREF;  // name -> closure calling the getter, own and inherited ones used so far
  int setters = LUA_NOREF;
  int statics = LUA_NOREF;
  int staticSetters = LUA_NOREF;
  int enumValues = LUA_NOREF;

  const Callable* indexer = nullptr;  // obj[number], when the class has one

  std::vector<std::unique_ptr<FunctionSet>> functions;
  std::vector<std::unique_ptr<Callable>> accessors;

  // Every member in registration order, for the API reference.
  struct Member {
    enum Kind { kMethod, kFunction, kProperty, kStaticProperty, kConstant, kEnumValue };
    std::string name;
    Kind kind = kMethod;
    const FunctionSet* functions = nullptr;
    const Callable* getter = nullptr;
    const Callable* setter = nullptr;
    std::string description;
  };
  std::vector<Member> members;
  std::string description;
  // The member of that name and kind family, added when missing.
  Member& MemberNamed(std::string_view n, Member::Kind kind) {
    for (Member& m : members)
      if (m.name == n && m.kind == kind) return m;
    Member& m = members.emplace_back();
    m.name = std::string(n);
    m.kind = kind;
    return m;
  }

  // This class or one of its bases is t.
  bool IsA(std::type_index t) const {
    for (const ClassInfo* c = this; c; c = c->base)
      if (c->type == t) return true;
    return false;
  }
};

}  // namespace engine::script
