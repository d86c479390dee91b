#include "engine/script/ClassRegistry.h"

#include "engine/core/Log.h"
#include "engine/script/ScriptError.h"
#include "engine/script/ScriptRef.h"
#include "engine/script/ScriptVM.h"

#include <fmt/format.h>

#include <new>
#include <stdexcept>

namespace engine::script {
namespace {

const ClassInfo* UpClass(lua_State* L) { return static_cast<const ClassInfo*>(lua_touserdata(L, lua_upvalueindex(1))); }

const char* ClassName(const ClassInfo* cls) { return cls->name.empty() ? cls->type.name() : cls->name.c_str(); }

// Raises a message without position: the traceback shows where it happened, and
// the texts stay exactly as written.
int Raise(lua_State* L) { return lua_error(L); }

bool IsDead(lua_State* L, int idx) {
  const Box* box = TestBox(L, idx);
  return box && box->kind == Box::kObject && !box->object;
}

int Dispatch(lua_State* L) {
  const auto* set = static_cast<const FunctionSet*>(lua_touserdata(L, lua_upvalueindex(1)));
  int n = lua_gettop(L);
  for (const auto& fn : set->overloads)
    if (n >= fn->minArgs && n <= fn->maxArgs && fn->Check(L)) return RunCallable(L, *fn);
  return ClassRegistry::RaiseBadCall(L, *set);
}

// Looks key (at 2) up in the registry table ref; leaves the value on top.
void RawLookup(lua_State* L, int ref) {
  lua_rawgeti(L, LUA_REGISTRYINDEX, ref);
  lua_pushvalue(L, 2);
  lua_rawget(L, -2);
  lua_remove(L, -2);
}

int CallGetter(lua_State* L, const Callable& getter, const ClassInfo* cls) {
  if (!getter.Check(L)) {
    const char* key = lua_tostring(L, 2);
    if (IsDead(L, 1))
      lua_pushfstring(L, "%s.%s: the object has been destroyed", ClassName(cls), key);
    else
      lua_pushfstring(L, "invalid object for property %s.%s", ClassName(cls), key);
    return Raise(L);
  }
  return RunCallable(L, getter);
}

// __index of instances: methods and constants, then property getters, up the
// class chain; numbers go to the nearest indexer. Unknown names read as nil.
int InstanceIndex(lua_State* L) {
  if (lua_type(L, 2) == LUA_TNUMBER) {
    for (const ClassInfo* c = UpClass(L); c; c = c->base) {
      if (!c->indexer) continue;
      lua_settop(L, 2);
      if (!c->indexer->Check(L)) {
        if (IsDead(L, 1)) {
          lua_pushfstring(L, "%s: the object has been destroyed", ClassName(c));
          return Raise(L);
        }
        break;
      }
      return RunCallable(L, *c->indexer);
    }
    lua_pushnil(L);
    return 1;
  }
  for (const ClassInfo* c = UpClass(L); c; c = c->base) {
    RawLookup(L, c->table);
    if (!lua_isnil(L, -1)) return 1;
    lua_pop(L, 1);
    RawLookup(L, c->getters);
    if (lua_islightuserdata(L, -1)) {
      const auto* getter = static_cast<const Callable*>(lua_touserdata(L, -1));
      lua_settop(L, 2);
      return CallGetter(L, *getter, c);
    }
    if (!lua_isnil(L, -1)) return 1;
    lua_pop(L, 1);
  }
  lua_pushnil(L);
  return 1;
}

// What an assignment to the key at 2 finds up the class chain: a setter, or a
// getter or constant that makes the name read-only (owner says whose).
struct Assignable {
  const Callable* setter = nullptr;
  const ClassInfo* owner = nullptr;
  bool readOnly = false;
};

Assignable FindSetter(lua_State* L, const ClassInfo* cls, int ClassInfo::*setters, int ClassInfo::*getters) {
  for (const ClassInfo* c = cls; c; c = c->base) {
    RawLookup(L, c->*setters);
    const void* setter = lua_islightuserdata(L, -1) ? lua_touserdata(L, -1) : nullptr;
    lua_pop(L, 1);
    if (setter) return {static_cast<const Callable*>(setter), c, false};
    RawLookup(L, c->*getters);
    bool readOnly = !lua_isnil(L, -1);
    lua_pop(L, 1);
    if (readOnly) return {nullptr, c, true};
  }
  return {};
}

int RaiseReadOnly(lua_State* L, const ClassInfo* owner) {
  lua_pushfstring(L, "%s.%s is read-only", ClassName(owner), lua_tostring(L, 2));
  return Raise(L);
}

// __newindex of instances: property setters; everything else is an error.
int InstanceNewIndex(lua_State* L) {
  const ClassInfo* cls = UpClass(L);
  Assignable target = FindSetter(L, cls, &ClassInfo::setters, &ClassInfo::getters);
  if (target.readOnly) return RaiseReadOnly(L, target.owner);
  if (!target.setter) {
    lua_pushfstring(L, "%s has no member '%s'", ClassName(cls), lua_tostring(L, 2));
    return Raise(L);
  }
  lua_settop(L, 3);
  lua_pushvalue(L, 2);
  lua_remove(L, 2);  // [object, value, key]: the setter reads 1 and 2
  if (!target.setter->Check(L)) {
    if (IsDead(L, 1))
      lua_pushfstring(L, "%s.%s: the object has been destroyed", ClassName(target.owner), lua_tostring(L, 3));
    else
      lua_pushfstring(L, "invalid value for %s.%s", ClassName(target.owner), lua_tostring(L, 3));
    return Raise(L);
  }
  return RunCallable(L, *target.setter);
}

// __index of class tables: constants and static properties, then what the base
// classes offer.
int StaticIndex(lua_State* L) {
  const ClassInfo* cls = UpClass(L);
  for (const ClassInfo* c = cls; c; c = c->base) {
    if (c != cls) {
      RawLookup(L, c->table);
      if (!lua_isnil(L, -1)) return 1;
      lua_pop(L, 1);
    }
    RawLookup(L, c->statics);
    if (lua_islightuserdata(L, -1)) return RunCallable(L, *static_cast<const Callable*>(lua_touserdata(L, -1)));
    if (!lua_isnil(L, -1)) return 1;
    lua_pop(L, 1);
  }
  lua_pushnil(L);
  return 1;
}

// __newindex of class tables: static setters; constants and read-only static
// properties refuse; other names are stored in the table (scripts may extend
// a class table with their own functions).
int StaticNewIndex(lua_State* L) {
  Assignable target = FindSetter(L, UpClass(L), &ClassInfo::staticSetters, &ClassInfo::statics);
  if (target.readOnly) return RaiseReadOnly(L, target.owner);
  lua_settop(L, 3);
  if (!target.setter) {
    lua_rawset(L, 1);
    return 0;
  }
  lua_pushvalue(L, 2);
  lua_remove(L, 1);
  lua_remove(L, 1);  // [value, key]: the setter reads 1
  if (!target.setter->Check(L)) {
    lua_pushfstring(L, "invalid value for %s.%s", ClassName(target.owner), lua_tostring(L, 2));
    return Raise(L);
  }
  return RunCallable(L, *target.setter);
}

// __len of a class with a length: Lua passes the operand twice.
int Length(lua_State* L) {
  const auto* fn = static_cast<const Callable*>(lua_touserdata(L, lua_upvalueindex(1)));
  lua_settop(L, 1);
  if (!fn->Check(L)) {
    lua_pushliteral(L, "attempt to get length of a destroyed object");
    return Raise(L);
  }
  return RunCallable(L, *fn);
}

int ClassToString(lua_State* L) {
  lua_pushstring(L, ClassName(UpClass(L)));
  return 1;
}

bool BoxesEqual(const Box& a, const Box& b) {
  if (a.kind != b.kind) return false;
  switch (a.kind) {
    case Box::kObject: return a.objectId == b.objectId;
    case Box::kNative: return a.native.get() == b.native.get();
    case Box::kEnum: return a.cls == b.cls && a.enumValue == b.enumValue;
  }
  return false;
}

int BoxEq(lua_State* L) {
  const Box* a = TestBox(L, 1);
  const Box* b = TestBox(L, 2);
  lua_pushboolean(L, a && b && BoxesEqual(*a, *b));
  return 1;
}

int BoxToString(lua_State* L) {
  const Box* box = TestBox(L, 1);
  if (!box) return 0;
  switch (box->kind) {
    case Box::kObject: {
      Object* obj = box->object.get();
      if (!obj) {
        lua_pushliteral(L, "null");
      } else {
        std::string text = obj->ToString();
        lua_pushlstring(L, text.data(), text.size());
      }
      break;
    }
    case Box::kNative: lua_pushfstring(L, "%s: %p", ClassName(box->cls), box->native.get()); break;
    case Box::kEnum: {
      auto it = box->cls->enumNames.find(box->enumValue);
      if (it != box->cls->enumNames.end())
        lua_pushstring(L, it->second.c_str());
      else
        lua_pushstring(L, std::to_string(box->enumValue).c_str());
      break;
    }
  }
  return 1;
}

int BoxGc(lua_State* L) {
  if (Box* box = TestBox(L, 1)) {
    box->~Box();
    box->magic = 0;
  }
  return 0;
}

// Builds the __index of a class's instances: methods straight from the class
// table (a Lua function, so the common case never leaves the VM), everything
// else through the native lookup.
constexpr char kIndexFactory[] = R"lua(
local rawget = rawget
return function(methods, slow)
  return function(self, key)
    local m = rawget(methods, key)
    if m ~= nil then return m end
    return slow(self, key)
  end
end
)lua";

// A new userdata box of cls's kind, with cls's instance metatable, on top of L.
Box* NewBox(lua_State* L, const ClassInfo& cls, Box::Kind kind) {
  Box* box = new (lua_newuserdata(L, sizeof(Box))) Box();
  box->kind = kind;
  box->cls = &cls;
  lua_rawgeti(L, LUA_REGISTRYINDEX, cls.meta);
  lua_setmetatable(L, -2);
  return box;
}

}  // namespace

int RunCallable(lua_State* L, const Callable& fn) {
  int results = 0;
  bool failed = false;
  try {
    results = fn.Call(L);
  } catch (const ScriptError& e) {
    // A script error of this VM passing through: raised on as the value it
    // was, its traceback kept in the log rather than pasted into the message.
    const ScriptRef* value = e.value().get();
    if (value && value->vm() && value->vm() == ScriptVM::From(L)) {
      value->Push(L);
      if (!e.traceback().empty())
        Log::Warning(fmt::format("Script error passing through native code: {0}\n{1}", e.message(), e.traceback()));
    } else {
      lua_pushstring(L, e.what());
    }
    failed = true;
  } catch (const std::exception& e) {
    // Only C++ exceptions: LuaJIT's own error unwinding must pass untouched.
    lua_pushstring(L, e.what());
    failed = true;
  }
  if (failed) return lua_error(L);
  return results;
}

int ClassRegistry::RaiseBadCall(lua_State* L, const FunctionSet& set) {
  if (set.method && IsDead(L, 1)) {
    lua_pushfstring(L, "%s: the object has been destroyed", set.qualifiedName.c_str());
  } else if (set.constructor) {
    lua_pushfstring(L, "invalid arguments to ctor method: %s", set.qualifiedName.c_str());
  } else {
    lua_pushfstring(L, "invalid arguments to method: %s", set.qualifiedName.c_str());
  }
  return Raise(L);
}

ClassRegistry::ClassRegistry(lua_State* L) : L_(L) {
  auto weakTable = [&] {
    lua_newtable(L_);
    lua_createtable(L_, 0, 1);
    lua_pushliteral(L_, "v");
    lua_setfield(L_, -2, "__mode");
    lua_setmetatable(L_, -2);
    return luaL_ref(L_, LUA_REGISTRYINDEX);
  };
  objectCache_ = weakTable();
  nativeCache_ = weakTable();
  auto function = [&](lua_CFunction fn) {
    lua_pushcfunction(L_, fn);
    return luaL_ref(L_, LUA_REGISTRYINDEX);
  };
  // One function object each, shared by every metatable: Lua 5.1 only calls
  // __eq when both operands carry the very same handler.
  eqRef_ = function(BoxEq);
  tostringRef_ = function(BoxToString);
  gcRef_ = function(BoxGc);
  luaL_loadbuffer(L_, kIndexFactory, sizeof(kIndexFactory) - 1, "=index");
  lua_call(L_, 0, 1);
  indexFactoryRef_ = luaL_ref(L_, LUA_REGISTRYINDEX);
}

ClassRegistry::~ClassRegistry() = default;

int ClassRegistry::NewTable() {
  lua_newtable(L_);
  return luaL_ref(L_, LUA_REGISTRYINDEX);
}

void ClassRegistry::PushShared(int ref) { lua_rawgeti(L_, LUA_REGISTRYINDEX, ref); }

ClassInfo* ClassRegistry::Find(std::type_index t) const {
  auto it = classes_.find(t);
  return it == classes_.end() ? nullptr : it->second.get();
}

ClassInfo& ClassRegistry::Get(std::type_index t, bool engineObject) {
  if (ClassInfo* found = Find(t)) return *found;
  auto info = std::make_unique<ClassInfo>(t, engineObject);
  ClassInfo& cls = *info;
  cls.table = NewTable();
  cls.getters = NewTable();
  cls.setters = NewTable();
  cls.statics = NewTable();
  cls.staticSetters = NewTable();

  lua_rawgeti(L_, LUA_REGISTRYINDEX, cls.table);
  lua_createtable(L_, 0, 3);
  lua_pushlightuserdata(L_, &cls);
  lua_pushcclosure(L_, StaticIndex, 1);
  lua_setfield(L_, -2, "__index");
  lua_pushlightuserdata(L_, &cls);
  lua_pushcclosure(L_, StaticNewIndex, 1);
  lua_setfield(L_, -2, "__newindex");
  lua_pushlightuserdata(L_, &cls);
  lua_pushcclosure(L_, ClassToString, 1);
  lua_setfield(L_, -2, "__tostring");
  lua_setmetatable(L_, -2);
  lua_pop(L_, 1);

  lua_createtable(L_, 0, 5);
  PushShared(indexFactoryRef_);
  lua_rawgeti(L_, LUA_REGISTRYINDEX, cls.table);
  lua_pushlightuserdata(L_, &cls);
  lua_pushcclosure(L_, InstanceIndex, 1);
  lua_call(L_, 2, 1);
  lua_setfield(L_, -2, "__index");
  lua_pushlightuserdata(L_, &cls);
  lua_pushcclosure(L_, InstanceNewIndex, 1);
  lua_setfield(L_, -2, "__newindex");
  PushShared(eqRef_);
  lua_setfield(L_, -2, "__eq");
  PushShared(tostringRef_);
  lua_setfield(L_, -2, "__tostring");
  PushShared(gcRef_);
  lua_setfield(L_, -2, "__gc");
  cls.meta = luaL_ref(L_, LUA_REGISTRYINDEX);

  classes_.emplace(t, std::move(info));
  resolved_.clear();
  return cls;
}

void ClassRegistry::Publish(ClassInfo& cls, std::string_view scriptName) {
  cls.name = std::string(scriptName);
  lua_pushvalue(L_, LUA_GLOBALSINDEX);
  size_t start = 0;
  while (true) {
    size_t dot = scriptName.find('.', start);
    std::string_view part =
        scriptName.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start);
    lua_pushlstring(L_, part.data(), part.size());
    if (dot == std::string_view::npos) {
      lua_rawgeti(L_, LUA_REGISTRYINDEX, cls.table);
      lua_rawset(L_, -3);
      lua_pop(L_, 1);
      return;
    }
    lua_pushvalue(L_, -1);
    lua_rawget(L_, -3);
    if (lua_isnil(L_, -1)) {
      lua_pop(L_, 1);
      lua_newtable(L_);
      lua_pushvalue(L_, -2);
      lua_pushvalue(L_, -2);  // [parent, key, module, key, module]
      lua_rawset(L_, -5);
    } else if (!lua_istable(L_, -1)) {
      lua_pop(L_, 3);
      throw std::runtime_error("cannot register " + cls.name + ": '" + std::string(part) + "' is not a table");
    }
    lua_remove(L_, -2);  // key
    lua_remove(L_, -2);  // parent
    start = dot + 1;
  }
}

void ClassRegistry::SetBase(ClassInfo& cls, ClassInfo& base, void* (*toBase)(void*)) {
  if (cls.base == &base) return;
  cls.base = &base;
  cls.toBase = toBase;
  base.derived.push_back(&cls);
  resolved_.clear();
}

void ClassRegistry::AddFunction(ClassInfo& cls, std::string_view name, std::unique_ptr<Callable> fn, bool method) {
  lua_rawgeti(L_, LUA_REGISTRYINDEX, cls.table);
  lua_pushlstring(L_, name.data(), name.size());
  lua_rawget(L_, -2);
  FunctionSet* set = nullptr;
  if (lua_iscfunction(L_, -1) && lua_getupvalue(L_, -1, 1)) {
    auto* existing = static_cast<FunctionSet*>(lua_touserdata(L_, -1));
    lua_pop(L_, 1);
    for (const auto& s : cls.functions)
      if (s.get() == existing) set = existing;
  }
  lua_pop(L_, 1);
  if (!set) {
    auto owned = std::make_unique<FunctionSet>();
    set = owned.get();
    set->qualifiedName = cls.name + "." + std::string(name);
    set->method = method;
    set->constructor = name == "New" && !method;
    cls.functions.push_back(std::move(owned));
    lua_pushlstring(L_, name.data(), name.size());
    lua_pushlightuserdata(L_, set);
    lua_pushcclosure(L_, Dispatch, 1);
    lua_rawset(L_, -3);
  } else if (set->method != method) {
    lua_pop(L_, 1);
    throw std::logic_error(set->qualifiedName + ": static and instance overloads cannot share a name");
  }
  set->overloads.push_back(std::move(fn));
  lua_pop(L_, 1);
}

void ClassRegistry::AddConstructor(ClassInfo& cls, std::unique_ptr<Callable> fn) {
  AddFunction(cls, "New", std::move(fn), false);
}

void ClassRegistry::AddGetter(ClassInfo& cls, std::string_view name, std::unique_ptr<Callable> fn, bool isStatic) {
  lua_rawgeti(L_, LUA_REGISTRYINDEX, isStatic ? cls.statics : cls.getters);
  lua_pushlstring(L_, name.data(), name.size());
  lua_pushlightuserdata(L_, fn.get());
  lua_rawset(L_, -3);
  lua_pop(L_, 1);
  cls.accessors.push_back(std::move(fn));
}

void ClassRegistry::AddSetter(ClassInfo& cls, std::string_view name, std::unique_ptr<Callable> fn, bool isStatic) {
  lua_rawgeti(L_, LUA_REGISTRYINDEX, isStatic ? cls.staticSetters : cls.setters);
  lua_pushlstring(L_, name.data(), name.size());
  lua_pushlightuserdata(L_, fn.get());
  lua_rawset(L_, -3);
  lua_pop(L_, 1);
  cls.accessors.push_back(std::move(fn));
}

void ClassRegistry::SetIndexer(ClassInfo& cls, std::unique_ptr<Callable> fn) {
  cls.indexer = fn.get();
  cls.accessors.push_back(std::move(fn));
}

void ClassRegistry::SetLength(ClassInfo& cls, std::unique_ptr<Callable> fn) {
  lua_rawgeti(L_, LUA_REGISTRYINDEX, cls.meta);
  lua_pushlightuserdata(L_, fn.get());
  lua_pushcclosure(L_, Length, 1);
  lua_setfield(L_, -2, "__len");
  lua_pop(L_, 1);
  cls.accessors.push_back(std::move(fn));
}

void ClassRegistry::AddConstant(ClassInfo& cls, std::string_view name) {
  for (int ref : {cls.statics, cls.getters}) {
    lua_rawgeti(L_, LUA_REGISTRYINDEX, ref);
    lua_pushlstring(L_, name.data(), name.size());
    lua_pushvalue(L_, -3);
    lua_rawset(L_, -3);
    lua_pop(L_, 1);
  }
  lua_pop(L_, 1);
}

void ClassRegistry::AddEnumMember(ClassInfo& cls, std::string_view name, int64_t value) {
  if (cls.enumValues == LUA_NOREF) cls.enumValues = NewTable();
  cls.isEnum = true;
  cls.enumNames.emplace(value, std::string(name));
  lua_rawgeti(L_, LUA_REGISTRYINDEX, cls.enumValues);
  lua_pushnumber(L_, static_cast<lua_Number>(value));
  lua_rawget(L_, -2);
  if (lua_isnil(L_, -1)) {
    lua_pop(L_, 1);
    NewBox(L_, cls, Box::kEnum)->enumValue = value;
    lua_pushnumber(L_, static_cast<lua_Number>(value));
    lua_pushvalue(L_, -2);
    lua_rawset(L_, -4);
  }
  lua_remove(L_, -2);
  AddConstant(cls, name);
}

std::vector<std::string> ClassRegistry::Unpublished() const {
  std::vector<std::string> out;
  for (const auto& [type, cls] : classes_)
    if (cls->name.empty()) out.push_back(type.name());
  return out;
}

const ClassInfo* ClassRegistry::Resolve(Object* obj, std::type_index hint) {
  std::type_index dynamic(typeid(*obj));
  if (auto it = resolved_.find(dynamic); it != resolved_.end()) return it->second;
  const ClassInfo* best = Find(dynamic);
  if (!best) {
    const ClassInfo* start = Find(hint);
    if (!start || !start->engineObject) start = Find(typeid(Object));
    if (!start) return nullptr;
    const ClassInfo* current = start;
    for (bool deeper = true; deeper;) {
      deeper = false;
      for (const ClassInfo* d : current->derived) {
        if (d->engineObject && d->isInstance && d->isInstance(obj)) {
          current = d;
          deeper = true;
          break;
        }
      }
    }
    best = current;
  }
  resolved_.emplace(dynamic, best);
  return best;
}

void ClassRegistry::PushObject(lua_State* L, Object* obj, std::type_index hint) {
  if (!obj) {
    lua_pushnil(L);
    return;
  }
  int id = obj->GetInstanceID();
  lua_rawgeti(L, LUA_REGISTRYINDEX, objectCache_);
  lua_rawgeti(L, -1, id);
  if (const Box* box = TestBox(L, -1); box && box->object.get() == obj) {
    lua_remove(L, -2);
    return;
  }
  lua_pop(L, 1);
  const ClassInfo* cls = Resolve(obj, hint);
  if (!cls) {
    lua_pop(L, 1);
    lua_pushnil(L);
    return;
  }
  Box* box = NewBox(L, *cls, Box::kObject);
  box->objectId = id;
  box->object = Ref<Object>(obj);
  lua_pushvalue(L, -1);
  lua_rawseti(L, -3, id);
  lua_remove(L, -2);
}

void ClassRegistry::PushNative(lua_State* L, std::shared_ptr<void> ptr, const ClassInfo& cls) {
  if (!ptr) {
    lua_pushnil(L);
    return;
  }
  lua_rawgeti(L, LUA_REGISTRYINDEX, nativeCache_);
  lua_pushlightuserdata(L, ptr.get());
  lua_rawget(L, -2);
  if (const Box* box = TestBox(L, -1); box && box->kind == Box::kNative && box->native == ptr) {
    lua_remove(L, -2);
    return;
  }
  lua_pop(L, 1);
  Box* box = NewBox(L, cls, Box::kNative);
  box->native = std::move(ptr);
  lua_pushlightuserdata(L, box->native.get());
  lua_pushvalue(L, -2);
  lua_rawset(L, -4);
  lua_remove(L, -2);
}

void ClassRegistry::PushEnum(lua_State* L, const ClassInfo& cls, int64_t value) {
  if (cls.enumValues != LUA_NOREF) {
    lua_rawgeti(L, LUA_REGISTRYINDEX, cls.enumValues);
    lua_pushnumber(L, static_cast<lua_Number>(value));
    lua_rawget(L, -2);
    lua_remove(L, -2);
    if (!lua_isnil(L, -1)) return;
    lua_pop(L, 1);
  }
  NewBox(L, cls, Box::kEnum)->enumValue = value;
}

void* ClassRegistry::NativeAs(const Box& box, std::type_index t) {
  if (box.kind != Box::kNative) return nullptr;
  void* p = box.native.get();
  for (const ClassInfo* c = box.cls; c; c = c->base) {
    if (c->type == t) return p;
    if (c->toBase) p = c->toBase(p);
  }
  return nullptr;
}

void ClassRegistry::PushValueTable(lua_State* L, ValueKind kind, const float* values, int count) const {
  static const char* const kNames[3][4] = {{"x", "y"}, {"x", "y", "z"}, {"r", "g", "b", "a"}};
  const char* const* names = kNames[static_cast<int>(kind)];
  lua_createtable(L, 0, count);
  for (int i = 0; i < count; ++i) {
    lua_pushnumber(L, values[i]);
    lua_setfield(L, -2, names[i]);
  }
  int meta = valueMeta(kind);
  if (meta != LUA_NOREF) {
    lua_rawgeti(L, LUA_REGISTRYINDEX, meta);
    lua_setmetatable(L, -2);
  }
}

std::optional<ClassRegistry::ValueKind> ClassRegistry::ValueKindOf(lua_State* L, int idx) const {
  if (!lua_getmetatable(L, idx)) return std::nullopt;
  std::optional<ValueKind> kind;
  for (int k = 0; k < 3 && !kind; ++k) {
    if (valueMeta_[k] == LUA_NOREF) continue;
    lua_rawgeti(L, LUA_REGISTRYINDEX, valueMeta_[k]);
    if (lua_rawequal(L, -1, -2)) kind = static_cast<ValueKind>(k);
    lua_pop(L, 1);
  }
  lua_pop(L, 1);
  return kind;
}

}  // namespace engine::script
