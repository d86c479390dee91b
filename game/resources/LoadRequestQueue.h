#pragma once
// LoadRequestQueue: the resource manager's asynchronous requests. Requests
// queue per bundle in the pending-request table; one routine per bundle fetches
// what is missing (through the registry) and serves the queue in arrival order,
// one asset at a time, and each request calls back at most once. A referencing
// request (no "FromBundle") is accepted only while its bundle is not yet fully
// loaded; a "FromBundle" one only once it is. A refused request never calls
// back; its script function is released uncalled. Request records and queues
// are recycled through process-wide pools, so once they are warm no record or
// queue is allocated per request.
//
// A routine that is abandoned (its host deactivated or destroyed) drops the
// requests it did not serve, releasing their script functions uncalled, so the
// bundle takes new requests and releases afterwards.
//
// Main thread only.

#include "engine/assets/AssetLoadOperation.h"
#include "engine/core/Component.h"
#include "engine/core/Routine.h"
#include "engine/core/StringMap.h"
#include "engine/core/TypeName.h"
#include "game/resources/AssetResult.h"
#include "game/resources/BundleRegistry.h"
#include "game/resources/LoadAssetRequest.h"
#include "game/resources/Pool.h"
#include "game/resources/RequestFifo.h"
#include "game/resources/ScriptCallback.h"

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace LuaFramework {

class LoadRequestQueue {
 public:
  using AssetAction = LoadAssetRequest::AssetAction;

  // host runs the routines; both it and registry own this queue.
  LoadRequestQueue(engine::Component& host, BundleRegistry& registry);
  LoadRequestQueue(const LoadRequestQueue&) = delete;
  LoadRequestQueue& operator=(const LoadRequestQueue&) = delete;

  // The asynchronous core for kind T; abName carries ".assetbundle" already.
  // False when the request was refused at issue (func released, action never
  // called).
  template <class T>
  bool LoadAssetAsync(std::string_view abName, std::string_view assetName, const std::vector<std::string>* assetNames,
                      bool reference, ScriptCallback func, AssetAction action);

  bool HasLoadRequests(std::string_view abName) const { return _loadRequests.count(abName) != 0; }
  size_t PendingRequestCount(std::string_view abName) const;
  // Teardown: every waiting record and queue goes back to the pools uncalled.
  void DropAll();

 private:
  // Held by the routine serving a bundle for its whole life, however it ends:
  // pins the bundle's dependencies and, when the routine is abandoned, drops
  // the requests it did not serve.
  class ServingScope {
   public:
    ServingScope(LoadRequestQueue& owner, const std::string& abName, bool fetching);
    ~ServingScope();
    ServingScope(const ServingScope&) = delete;
    ServingScope& operator=(const ServingScope&) = delete;
    // The fetch is over without the bundle: the pin ends now.
    void EndPin() { _pin.End(); }

   private:
    static const std::vector<std::string>& DependenciesOf(LoadRequestQueue& owner, const std::string& abName,
                                                          bool fetching);
    LoadRequestQueue& _owner;
    engine::Ref<engine::Component> _host;
    const std::string& _abName;
    const RequestFifo* _queue;
    BundleRegistry::Pin _pin;
  };

  template <class T>
  engine::Routine OnLoadAsset(std::string abName, AssetBundleInfo* bundleInfo);
  // Calls back every request of a bundle that could not be had (broken bundle).
  void FailRequests(const std::string& abName);
  // Takes queue out of the table when it is still abName's entry; null otherwise.
  std::unique_ptr<RequestFifo> TakeQueue(std::string_view abName, const RequestFifo* queue);
  // Returns every record of queue, then queue, to the pools, uncalled.
  static void Recycle(std::unique_ptr<RequestFifo> queue);
  // Calls the request back; an exception from the callback is logged and does
  // not stop the routine serving the other requests.
  static void CallBack(LoadAssetRequest& request, const AssetResult& result, const std::string& abName);
  static void LogError(std::string line);
  template <class T>
  static constexpr std::string_view KindName() {
    if constexpr (requires { T::StaticTypeName(); })
      return T::StaticTypeName();
    else
      return "Object";
  }

  engine::Component& _host;
  BundleRegistry& _registry;
  engine::StringMap<std::unique_ptr<RequestFifo>> _loadRequests;
};

// ---- Template definitions ----

template <class T>
bool LoadRequestQueue::LoadAssetAsync(std::string_view abName, std::string_view assetName,
                                      const std::vector<std::string>* assetNames, bool reference, ScriptCallback func,
                                      AssetAction action) {
  if (!_registry.HasManifest("LoadAssetAsync", abName)) return false;  // func goes uncalled
  AssetBundleInfo* bundleInfo = _registry.GetLoadedAssetBundle(abName);
  if (!bundleInfo && !reference) {
    LogError("LoadAssetAsync 资源加载错误，未完全加载的资源必须强制增加引用:" + std::string(abName));
    return false;
  }
  if (bundleInfo && reference) {
    LogError("LoadAssetAsync 资源加载错误，完成加载的资源不能再增加引用:" + std::string(abName));
    return false;
  }
  std::unique_ptr<LoadAssetRequest> request = Pool<LoadAssetRequest>::Get();
  request->Reset(assetName, assetNames, reference, std::move(func), std::move(action));
  if (auto it = _loadRequests.find(abName); it != _loadRequests.end()) {
    it->second->Enqueue(std::move(request));
    return true;
  }
  std::unique_ptr<RequestFifo> queue = Pool<RequestFifo>::Get();
  queue->Enqueue(std::move(request));
  std::string name(abName);
  _loadRequests.emplace(name, std::move(queue));
  _host.StartRoutine(OnLoadAsset<T>(std::move(name), bundleInfo));
  return true;
}

template <class T>
engine::Routine LoadRequestQueue::OnLoadAsset(std::string abName, AssetBundleInfo* bundleInfo) {
  ServingScope scope(*this, abName, bundleInfo == nullptr);
  if (!bundleInfo) {
    co_await _registry.OnLoadAssetBundle(abName);
    bundleInfo = _registry.GetLoadedAssetBundle(abName);
  }
  if (!bundleInfo) {
    LogError("OnLoadAsset failed, broken bundle:" + abName);
    // The fetch is over: dependencies kept only for it close before the failed
    // requests record their uses, which could never be released.
    scope.EndPin();
    FailRequests(abName);
    co_return;
  }
  auto found = _loadRequests.find(abName);
  if (found == _loadRequests.end()) {
    LogError("OnLoadAsset failed, not found requests by key:" + abName);
    co_return;
  }
  // The entry cannot close while its queue is in the table, so bundleInfo stays
  // valid across the waits below.
  RequestFifo* queue = found->second.get();
  std::unique_ptr<RequestFifo> drained;
  // One load operation and the list buffers serve every request of the queue,
  // so a warm queue allocates nothing per request.
  engine::AssetLoadOperation op;
  std::vector<engine::Ref<engine::Object>> loaded;
  std::vector<engine::Object*> items;
  while (!queue->Empty()) {
    std::unique_ptr<LoadAssetRequest> request = queue->Dequeue();
    if (request->Reference) _registry.IncreaseLoadedAssetBundleRef(abName);
    engine::Ref<engine::Object> single;
    bool list = false;
    if (!request->AssetName.empty()) {
      if (bundleInfo->LoadAssetAsync(request->AssetName, op)) {
        co_await op;
        single = engine::Ref<engine::Object>(dynamic_cast<T*>(op.asset()));
      }
    } else if (!request->AssetNames.empty()) {
      list = true;
      loaded.clear();
      for (const std::string& name : request->AssetNames) {
        engine::Object* asset = nullptr;
        if (bundleInfo->LoadAssetAsync(name, op)) {
          co_await op;
          asset = dynamic_cast<T*>(op.asset());
        }
        loaded.emplace_back(asset);
      }
    } else {
      LogError("OnLoadAsset failed, invalid request :" + abName);
      request->Drop();
      Pool<LoadAssetRequest>::Put(std::move(request));
      continue;
    }
    // Out of the table before the last callback, so a callback that asks the
    // same bundle again starts a fresh queue and routine.
    if (queue->Empty()) drained = TakeQueue(abName, queue);
    if (list) {
      items.clear();
      for (const auto& r : loaded) items.push_back(r.get());
      CallBack(*request, AssetResult::Array(items, KindName<T>()), abName);
    } else {
      CallBack(*request, AssetResult::Single(single.get(), KindName<T>()), abName);
    }
    Pool<LoadAssetRequest>::Put(std::move(request));
  }
  if (!drained) drained = TakeQueue(abName, queue);
  if (drained) Pool<RequestFifo>::Put(std::move(drained));
}

}  // namespace LuaFramework
