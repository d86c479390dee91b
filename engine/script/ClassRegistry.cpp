/*
 * Keeps the record of each C++ type bound into one VM and fills the Lua tables that the
 * metamethods read. Get creates a type's entry with its tables and metatables, Publish puts its
 * class table at a script name, and the Add and Set methods then attach functions, accessors and
 * constants. Lua holds bare pointers to the callables while the ClassInfo owns them, so the entry
 * has to outlive script use. Publish belongs before AddFunction, which copies the class name into
 * its error messages. Most additions are also noted as members for the API reference.
 */
#include "engine/script/ClassRegistry.h"

#include <algorithm>
#include <stdexcept>

namespace engine::script {

ClassRegistry::ClassRegistry(lua_State* L)
    : L_(L), metamethods_(std::make_unique<ClassMetamethods>(L)), objects_(std::make_unique<ObjectPusher>(L, *this)) {}

ClassRegistry::~ClassRegistry() = default;

int ClassRegistry::NewTable() {
  lua_newtable(L_);
  return luaL_ref(L_, LUA_REGISTRYINDEX);
}

ClassInfo* ClassRegistry::Find(std::type_index t) const {
  auto it = classes_.find(t);
  return it == classes_.end() ? nullptr : it->second.get();
}

// An exact name wins at once. A name without a dot may also match the last part of a published
// one, but only if a single class has it: with "UI.Tween" and "Fx.Tween", "Tween" counts two and
// gives null. The scan runs on after a partial match because an exact one may still follow.
const ClassInfo* ClassRegistry::FindByName(std::string_view scriptName) const {
  if (scriptName.empty()) return nullptr;
  const ClassInfo* byLastPart = nullptr;
  int sharing = 0;
  for (const auto& [type, cls] : classes_) {
    if (cls->name.empty()) continue;
    if (cls->name == scriptName) return cls.get();
    if (scriptName.find('.') != std::string_view::npos) continue;
    std::string_view name = cls->name;
    size_t dot = name.rfind('.');
    if (dot != std::string_view::npos && name.substr(dot + 1) == scriptName) {
      byLastPart = cls.get();
      ++sharing;
    }
  }
  return sharing == 1 ? byLastPart : nullptr;
}

// Returns the existing entry if there is one, in which case engineObject is ignored.
ClassInfo& ClassRegistry::Get(std::type_index t, bool engineObject) {
  if (ClassInfo* found = Find(t)) return *found;
  auto info = std::make_unique<ClassInfo>(t, engineObject);
  ClassInfo& cls = *info;
  cls.table = NewTable();
  cls.getters = NewTable();
  cls.getterFns = NewTable();
  cls.setters = NewTable();
  cls.statics = NewTable();
  cls.staticSetters = NewTable();

  // Both calls read tables made above and store the address of cls in closures. Moving the
  // unique_ptr into the map leaves that address unchanged.
  metamethods_->GuardClassTable(cls);
  cls.meta = metamethods_->NewInstanceMeta(cls);

  classes_.emplace(t, std::move(info));
  objects_->Forget();
  return cls;
}

// Walks the dotted name from the globals, creating absent modules: "Engine.UI.Button" passes
// through Engine and UI, then stores the class table under Button, replacing what was there. Raw
// access keeps the guards of a class table used as a parent from running.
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
      // Drops parent, key and value so the stack is balanced before the throw.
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
  objects_->Forget();
}

void ClassRegistry::AddFunction(ClassInfo& cls, std::string_view name, std::unique_ptr<Callable> fn, bool method) {
  lua_rawgeti(L_, LUA_REGISTRYINDEX, cls.table);
  lua_pushlstring(L_, name.data(), name.size());
  lua_rawget(L_, -2);
  FunctionSet* set = nullptr;
  // A dispatcher carries its FunctionSet as first upvalue. Scripts can store other functions in a
  // class table, so the pointer counts only if this class owns it.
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
    metamethods_->PushDispatcher(*set);
    lua_rawset(L_, -3);
  } else if (set->method != method) {
    // One flag per set tells whether argument 1 is the object, so the two kinds cannot mix.
    lua_pop(L_, 1);
    throw std::logic_error(set->qualifiedName + ": static and instance overloads cannot share a name");
  }
  // The dispatcher takes the first overload that accepts the arguments, so registration order
  // decides between overlapping ones.
  set->overloads.push_back(std::move(fn));
  cls.MemberNamed(name, method ? ClassInfo::Member::kMethod : ClassInfo::Member::kFunction).functions = set;
  lua_pop(L_, 1);
}

void ClassRegistry::AddConstructor(ClassInfo& cls, std::unique_ptr<Callable> fn) {
  AddFunction(cls, "New", std::move(fn), false);
}

void ClassRegistry::AddGetter(ClassInfo& cls, std::string_view name, std::unique_ptr<Callable> fn, bool isStatic) {
  lua_rawgeti(L_, LUA_REGISTRYINDEX, isStatic ? cls.statics : cls.getters);
  lua_pushlstring(L_, name.data(), name.size());
  // Light userdata marks a getter; any other non-nil value in these tables is read as a constant.
  lua_pushlightuserdata(L_, fn.get());
  lua_rawset(L_, -3);
  lua_pop(L_, 1);
  if (!isStatic) {
    // Instance reads try this closure before the slower walk up the class chain. Static reads have
    // no such shortcut.
    lua_rawgeti(L_, LUA_REGISTRYINDEX, cls.getterFns);
    lua_pushlstring(L_, name.data(), name.size());
    metamethods_->PushGetter(cls, *fn);
    lua_rawset(L_, -3);
    lua_pop(L_, 1);
  }
  cls.MemberNamed(name, isStatic ? ClassInfo::Member::kStaticProperty : ClassInfo::Member::kProperty).getter = fn.get();
  cls.accessors.push_back(std::move(fn));
}

void ClassRegistry::AddSetter(ClassInfo& cls, std::string_view name, std::unique_ptr<Callable> fn, bool isStatic) {
  lua_rawgeti(L_, LUA_REGISTRYINDEX, isStatic ? cls.staticSetters : cls.setters);
  lua_pushlstring(L_, name.data(), name.size());
  lua_pushlightuserdata(L_, fn.get());
  lua_rawset(L_, -3);
  lua_pop(L_, 1);
  // Shares the member entry with a getter of the same name, so the pair makes one writable row in
  // the reference.
  cls.MemberNamed(name, isStatic ? ClassInfo::Member::kStaticProperty : ClassInfo::Member::kProperty).setter = fn.get();
  cls.accessors.push_back(std::move(fn));
}

void ClassRegistry::SetIndexer(ClassInfo& cls, std::unique_ptr<Callable> fn) {
  cls.indexer = fn.get();
  cls.accessors.push_back(std::move(fn));
}

void ClassRegistry::SetLength(ClassInfo& cls, std::unique_ptr<Callable> fn) {
  // Sets the length on this class's own metatable only; derived classes do not pick it up.
  metamethods_->SetLength(cls, *fn);
  cls.accessors.push_back(std::move(fn));
}

// Expects the value on top of the stack and pops it. It is stored in both tables so that the class
// and its instances can read it.
void ClassRegistry::AddConstant(ClassInfo& cls, std::string_view name) {
  if (!cls.isEnum) cls.MemberNamed(name, ClassInfo::Member::kConstant);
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
  // The first name given to a value stays: with Low = 1 and then Min = 1, printing either shows
  // "Low", and both names share one box.
  cls.enumNames.emplace(value, std::string(name));
  lua_rawgeti(L_, LUA_REGISTRYINDEX, cls.enumValues);
  lua_pushnumber(L_, static_cast<lua_Number>(value));
  lua_rawget(L_, -2);
  if (lua_isnil(L_, -1)) {
    lua_pop(L_, 1);
    ObjectPusher::NewBox(L_, cls, Box::kEnum)->enumValue = value;
    lua_pushnumber(L_, static_cast<lua_Number>(value));
    lua_pushvalue(L_, -2);
    lua_rawset(L_, -4);
  }
  // Leaves just the box on the stack, for AddConstant to consume.
  lua_remove(L_, -2);
  cls.MemberNamed(name, ClassInfo::Member::kEnumValue);
  AddConstant(cls, name);
}

std::vector<const ClassInfo*> ClassRegistry::Published() const {
  std::vector<const ClassInfo*> out;
  for (const auto& [type, cls] : classes_)
    if (!cls->name.empty()) out.push_back(cls.get());
  // The map is keyed by type, so sorting by name is what gives the reference pages a steady order.
  std::sort(out.begin(), out.end(), [](const ClassInfo* a, const ClassInfo* b) { return a->name < b->name; });
  return out;
}

std::vector<std::string> ClassRegistry::Unpublished() const {
  std::vector<std::string> out;
  for (const auto& [type, cls] : classes_)
    if (cls->name.empty()) out.push_back(type.name());
  return out;
}

}  // namespace engine::script
