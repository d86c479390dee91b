// LuaFramework.ResourceManager: Initialize, the primary preload, the releases
// and the forty load members, bound from the kind table (ResourceKinds.h). Script names may be nil (then they count as
// empty and the loader refuses them with its argument error, raised as a script error); a callback is a script function
// that the manager calls at most once and releases once the request is over.

#include "engine/script/ScriptArray.h"
#include "engine/script/ScriptClass.h"
#include "engine/script/ScriptFunction.h"
#include "game/resources/ResourceManager.h"
#include "game/scripting/bind/LuaBinder.h"

#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace LuaFramework {
namespace {

using engine::script::ScriptFunction;
using engine::script::ScriptValue;
using Name = std::optional<std::string>;
using Names = std::optional<std::vector<std::string>>;
using Func = std::shared_ptr<ScriptFunction>;
using RM = ResourceManager;

std::string N(const Name& n) { return n.value_or(std::string()); }
std::vector<std::string> L(const Names& n) { return n.value_or(std::vector<std::string>{}); }

// The one conversion of an array of results for scripts: one element per asked
// name, empty where nothing came.
template <class T>
ScriptValue ArrayToScript(std::span<T* const> items) {
  // An array handle: one element per asked name, a missing asset keeping its slot.
  std::vector<ScriptValue> out;
  out.reserve(items.size());
  for (T* o : items) out.emplace_back(static_cast<engine::Object*>(o));
  return ScriptValue(std::make_shared<engine::script::ScriptArray>(std::move(out)));
}

ScriptValue ToScript(const AssetResult& r) {
  if (r.isArray()) return ArrayToScript<engine::Object>(r.array);
  return r.object ? ScriptValue(r.object) : ScriptValue();
}

// The script function as the manager's callback: absent or released functions
// give a callback that is not live.
ScriptCallback Wrap(const Func& fn) {
  if (!fn || !fn->live()) return ScriptCallback();
  return ScriptCallback(
      [fn](const AssetResult* result) {
        if (!fn->live()) return;
        if (result) {
          fn->Call(ToScript(*result));
        } else {
          fn->Call();
        }
      },
      [fn] { fn->Release(); });
}

template <class T>
auto SyncOne(T* (RM::*f)(const std::string&, const std::string&)) {
  return [f](RM& m, Name ab, Name asset) -> T* { return (m.*f)(N(ab), N(asset)); };
}
template <class T>
auto SyncMany(std::optional<std::vector<T*>> (RM::*f)(const std::string&, const std::vector<std::string>&)) {
  return [f](RM& m, Name ab, Names assets) -> ScriptValue {
    std::optional<std::vector<T*>> items = (m.*f)(N(ab), L(assets));
    return items ? ArrayToScript<T>(*items) : ScriptValue();
  };
}
auto AsyncOne(void (RM::*f)(const std::string&, const std::string&, ScriptCallback)) {
  return
      [f](RM& m, Name ab, Name asset, std::optional<Func> fn) { (m.*f)(N(ab), N(asset), Wrap(fn.value_or(nullptr))); };
}
auto AsyncMany(void (RM::*f)(const std::string&, const std::vector<std::string>&, ScriptCallback)) {
  return [f](RM& m, Name ab, Names assets, std::optional<Func> fn) {
    (m.*f)(N(ab), L(assets), Wrap(fn.value_or(nullptr)));
  };
}

}  // namespace

// The load members, from the kind table.
#define BIND_SYNC_MEMBERS(Kind, Kinds, T)                                                 \
  .Method("Load" #Kind "Sync", SyncOne<T>(&RM::Load##Kind##Sync))                         \
      .Method("Load" #Kind "SyncFromBundle", SyncOne<T>(&RM::Load##Kind##SyncFromBundle)) \
      .Method("Load" #Kinds "Sync", SyncMany<T>(&RM::Load##Kinds##Sync))                  \
      .Method("Load" #Kinds "SyncFromBundle", SyncMany<T>(&RM::Load##Kinds##SyncFromBundle))
#define BIND_ASYNC_MEMBERS(Kind, Kinds, T)                                                \
  .Method("Load" #Kind "Async", AsyncOne(&RM::Load##Kind##Async))                         \
      .Method("Load" #Kind "AsyncFromBundle", AsyncOne(&RM::Load##Kind##AsyncFromBundle)) \
      .Method("Load" #Kinds "Async", AsyncMany(&RM::Load##Kinds##Async))                  \
      .Method("Load" #Kinds "AsyncFromBundle", AsyncMany(&RM::Load##Kinds##AsyncFromBundle))

void BindResourceManager(engine::script::ScriptVM& vm) {
  vm.Class<RM>("LuaFramework.ResourceManager")
      .Base<Manager>()
      .Method("Initialize", &RM::Initialize)
      .Method("InitPrimaryBundles",
              [](RM& m, Names names, std::optional<Func> fn) {
                m.InitPrimaryBundles(L(names), Wrap(fn.value_or(nullptr)));
              })
      .Method("UnloadAssetBundle", [](RM& m, Name ab) { m.UnloadAssetBundle(N(ab)); })
      .Method("UnloadAssetBundle", [](RM& m, Name ab, bool force) { m.UnloadAssetBundle(N(ab), force); })
      .Method("UnloadAsset", [](RM& m, engine::Object* obj) { m.UnloadAsset(obj); })  //
      RESOURCE_KINDS(BIND_SYNC_MEMBERS) RESOURCE_ASYNC_KINDS(BIND_ASYNC_MEMBERS);
}

#undef BIND_SYNC_MEMBERS
#undef BIND_ASYNC_MEMBERS

}  // namespace LuaFramework
