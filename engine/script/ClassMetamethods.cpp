#include "engine/script/ClassMetamethods.h"

#include "engine/core/Log.h"
#include "engine/script/ScriptError.h"
#include "engine/script/ScriptInternal.h"
#include "engine/script/ScriptRef.h"

#include <fmt/format.h>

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
  return RaiseBadCall(L, *set);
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
      if (c != UpClass(L)) {
        // The next read of this name on the class finds the getter at once.
        lua_rawgeti(L, LUA_REGISTRYINDEX, UpClass(L)->getterFns);
        lua_pushvalue(L, 2);
        RawLookup(L, c->getterFns);
        lua_rawset(L, -3);
      }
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
// Instance __index: own and inherited methods (the class table), then the
// getters used so far, then the slow walk up the class chain in C.
constexpr char kIndexFactory[] = R"lua(
local rawget = rawget
return function(methods, getters, slow)
  return function(self, key)
    local m = rawget(methods, key)
    if m ~= nil then return m end
    local g = rawget(getters, key)
    if g ~= nil then return g(self, key) end
    return slow(self, key)
  end
end
)lua";

// A property getter called as (object, key); upvalues: the getter, its class.
int GetterThunk(lua_State* L) {
  const auto* getter = static_cast<const Callable*>(lua_touserdata(L, lua_upvalueindex(1)));
  const auto* owner = static_cast<const ClassInfo*>(lua_touserdata(L, lua_upvalueindex(2)));
  lua_settop(L, 2);
  return CallGetter(L, *getter, owner);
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
    if (value && value->vm() && value->vm() == VmInternals::From(L)) {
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

int RaiseBadCall(lua_State* L, const FunctionSet& set) {
  if (set.method && IsDead(L, 1)) {
    lua_pushfstring(L, "%s: the object has been destroyed", set.qualifiedName.c_str());
  } else if (set.constructor) {
    lua_pushfstring(L, "invalid arguments to ctor method: %s", set.qualifiedName.c_str());
  } else {
    lua_pushfstring(L, "invalid arguments to method: %s", set.qualifiedName.c_str());
  }
  return Raise(L);
}

ClassMetamethods::ClassMetamethods(lua_State* L) : L_(L) {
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

void ClassMetamethods::GuardClassTable(ClassInfo& cls) {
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
}

int ClassMetamethods::NewInstanceMeta(ClassInfo& cls) {
  lua_createtable(L_, 0, 5);
  lua_rawgeti(L_, LUA_REGISTRYINDEX, indexFactoryRef_);
  lua_rawgeti(L_, LUA_REGISTRYINDEX, cls.table);
  lua_rawgeti(L_, LUA_REGISTRYINDEX, cls.getterFns);
  lua_pushlightuserdata(L_, &cls);
  lua_pushcclosure(L_, InstanceIndex, 1);
  lua_call(L_, 3, 1);
  lua_setfield(L_, -2, "__index");
  lua_pushlightuserdata(L_, &cls);
  lua_pushcclosure(L_, InstanceNewIndex, 1);
  lua_setfield(L_, -2, "__newindex");
  lua_rawgeti(L_, LUA_REGISTRYINDEX, eqRef_);
  lua_setfield(L_, -2, "__eq");
  lua_rawgeti(L_, LUA_REGISTRYINDEX, tostringRef_);
  lua_setfield(L_, -2, "__tostring");
  lua_rawgeti(L_, LUA_REGISTRYINDEX, gcRef_);
  lua_setfield(L_, -2, "__gc");
  return luaL_ref(L_, LUA_REGISTRYINDEX);
}

void ClassMetamethods::PushGetter(const ClassInfo& cls, const Callable& getter) {
  lua_pushlightuserdata(L_, const_cast<Callable*>(&getter));
  lua_pushlightuserdata(L_, const_cast<ClassInfo*>(&cls));
  lua_pushcclosure(L_, GetterThunk, 2);
}

void ClassMetamethods::PushDispatcher(const FunctionSet& set) {
  lua_pushlightuserdata(L_, const_cast<FunctionSet*>(&set));
  lua_pushcclosure(L_, Dispatch, 1);
}

void ClassMetamethods::SetLength(ClassInfo& cls, const Callable& fn) {
  lua_rawgeti(L_, LUA_REGISTRYINDEX, cls.meta);
  lua_pushlightuserdata(L_, const_cast<Callable*>(&fn));
  lua_pushcclosure(L_, Length, 1);
  lua_setfield(L_, -2, "__len");
  lua_pop(L_, 1);
}

}  // namespace engine::script
