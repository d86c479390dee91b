#pragma once
// The binding layer's class registry: registration of the C++ classes a VM
// knows (names, bases, overloads, accessors, constants, enumeration members).
// The metamethods they share are in ClassMetamethods, how their objects travel
// into scripts in ObjectPusher. Registration itself goes through ClassBuilder
// (ScriptClass.h). Binding internals.

#include "engine/script/ClassInfo.h"
#include "engine/script/ClassMetamethods.h"
#include "engine/script/ObjectPusher.h"

#include <lua.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

namespace engine::script {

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
  // The published class of that script name ("A.B.Name"); for a name without
  // dots, else the one published class whose last part it is ("Name"). Null
  // when none is, or when several share that last part.
  const ClassInfo* FindByName(std::string_view scriptName) const;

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
  // Every published class and enumeration, by name.
  std::vector<const ClassInfo*> Published() const;
  // Classes mentioned as bases but never published.
  std::vector<std::string> Unpublished() const;

  // How objects of these classes travel into scripts.
  ObjectPusher& objects() { return *objects_; }

 private:
  int NewTable();

  lua_State* L_;
  std::unordered_map<std::type_index, std::unique_ptr<ClassInfo>> classes_;
  std::unique_ptr<ClassMetamethods> metamethods_;
  std::unique_ptr<ObjectPusher> objects_;
};

}  // namespace engine::script
