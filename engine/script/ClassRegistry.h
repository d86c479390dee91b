#pragma once
// The binding layer's class registry: what a registered C++ class looks like
// inside one VM, the userdata that carries an object into scripts, and the
// metamethods shared by every bound class. Binding internals; registration
// itself goes through ClassBuilder (ScriptClass.h).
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
// Engine objects travel as a weak handle resolved on every use, one userdata per
// object (a weak-valued cache keyed by instance id), so == and table keys behave.

#include "engine/core/Object.h"

#include <lua.hpp>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

namespace engine::script {

struct ClassInfo;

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
  int setters = LUA_NOREF;
  int statics = LUA_NOREF;
  int staticSetters = LUA_NOREF;
  int enumValues = LUA_NOREF;

  const Callable* indexer = nullptr;  // obj[number], when the class has one

  std::vector<std::unique_ptr<FunctionSet>> functions;
  std::vector<std::unique_ptr<Callable>> accessors;

  // This class or one of its bases is t.
  bool IsA(std::type_index t) const {
    for (const ClassInfo* c = this; c; c = c->base)
      if (c->type == t) return true;
    return false;
  }
};

class ClassRegistry {
 public:
  explicit ClassRegistry(lua_State* L);
  ~ClassRegistry();
  ClassRegistry(const ClassRegistry&) = delete;
  ClassRegistry& operator=(const ClassRegistry&) = delete;

  lua_State* state() const { return L_; }

  // The class of t, created (unpublished) on first mention.
  ClassInfo& Get(std::type_index t, bool engineObject);
  ClassInfo* Find(std::type_index t) const;

  // Gives cls its script name and stores its class table there: "A.B.Name"
  // puts Name into table B of global table A (created when missing). Throws
  // std::runtime_error when a part of the path holds something else.
  void Publish(ClassInfo& cls, std::string_view scriptName);
  void SetBase(ClassInfo& cls, ClassInfo& base, void* (*toBase)(void*));
  // Adds an overload under name: an instance method or a static function.
  void AddFunction(ClassInfo& cls, std::string_view name, std::unique_ptr<Callable> fn, bool method);
  void AddConstructor(ClassInfo& cls, std::unique_ptr<Callable> fn);
  void AddGetter(ClassInfo& cls, std::string_view name, std::unique_ptr<Callable> fn, bool isStatic);
  void AddSetter(ClassInfo& cls, std::string_view name, std::unique_ptr<Callable> fn, bool isStatic);
  // obj[n] for a number n: fn takes the object and the number.
  void SetIndexer(ClassInfo& cls, std::unique_ptr<Callable> fn);
  // #obj: fn takes the object.
  void SetLength(ClassInfo& cls, std::unique_ptr<Callable> fn);
  // A read-only constant: the value on top of L's stack (popped).
  void AddConstant(ClassInfo& cls, std::string_view name);
  // Enumerations: a member, as the value box stored under its name.
  void AddEnumMember(ClassInfo& cls, std::string_view name, int64_t value);
  // Classes mentioned as bases but never published.
  std::vector<std::string> Unpublished() const;

  // Pushes obj's one userdata (nil for null). A new userdata takes the most
  // derived registered class of obj, searching from hint's class.
  void PushObject(lua_State* L, Object* obj, std::type_index hint);
  // Pushes a native object (nil for null) as a userdata of cls.
  void PushNative(lua_State* L, std::shared_ptr<void> ptr, const ClassInfo& cls);
  // Pushes the value box of an enumeration (the member's own box when it is one).
  void PushEnum(lua_State* L, const ClassInfo& cls, int64_t value);
  // The native pointer of box as class t, or null when it is not one.
  static void* NativeAs(const Box& box, std::type_index t);

  // Vectors and colours are script tables carrying the metatable of their
  // script class (the layer's value scripts set these up).
  enum class ValueKind { Vector2, Vector3, Color };
  void SetValueMeta(ValueKind kind, int ref) { valueMeta_[static_cast<int>(kind)] = ref; }
  int valueMeta(ValueKind kind) const { return valueMeta_[static_cast<int>(kind)]; }
  // Pushes a table of the value class with the fields given (names and values).
  void PushValueTable(lua_State* L, ValueKind kind, const float* values, int count) const;
  // Which value class the table at idx belongs to, by its metatable.
  std::optional<ValueKind> ValueKindOf(lua_State* L, int idx) const;

  // Raises the script error of a failed call of set (no overload matched, or the
  // object was destroyed). Never returns.
  static int RaiseBadCall(lua_State* L, const FunctionSet& set);

 private:
  const ClassInfo* Resolve(Object* obj, std::type_index hint);
  int NewTable();
  int NewClosureTable(ClassInfo& cls, lua_CFunction index, lua_CFunction newindex);
  void PushShared(int ref);

  lua_State* L_;
  std::unordered_map<std::type_index, std::unique_ptr<ClassInfo>> classes_;
  std::unordered_map<std::type_index, const ClassInfo*> resolved_;
  int objectCache_ = LUA_NOREF;
  int nativeCache_ = LUA_NOREF;
  int eqRef_ = LUA_NOREF;
  int tostringRef_ = LUA_NOREF;
  int gcRef_ = LUA_NOREF;
  int indexFactoryRef_ = LUA_NOREF;
  int valueMeta_[3] = {LUA_NOREF, LUA_NOREF, LUA_NOREF};
};

// Runs one bound call, turning a C++ exception into a script error once the
// exception object is gone.
int RunCallable(lua_State* L, const Callable& fn);

}  // namespace engine::script
