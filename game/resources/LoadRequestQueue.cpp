#include "game/resources/LoadRequestQueue.h"

#include "engine/core/Log.h"

#include <exception>
#include <utility>

namespace LuaFramework {

using engine::Log;

LoadRequestQueue::LoadRequestQueue(engine::Component& host, BundleRegistry& registry)
    : _host(host), _registry(registry) {}

void LoadRequestQueue::LogError(std::string line) { Log::Error(std::move(line)); }

size_t LoadRequestQueue::PendingRequestCount(std::string_view abName) const {
  auto it = _loadRequests.find(abName);
  return it == _loadRequests.end() || !it->second ? 0 : it->second->Size();
}

// ---- ServingScope ----

const std::vector<std::string>& LoadRequestQueue::ServingScope::DependenciesOf(LoadRequestQueue& owner,
                                                                               const std::string& abName,
                                                                               bool fetching) {
  // A fetch caches the list at once anyway; a bundle already loaded is pinned by
  // the list it has, so serving it caches nothing new.
  static const std::vector<std::string> none;
  if (fetching) return owner._registry.GetAllDependencies(abName);
  const std::vector<std::string>* cached = owner._registry.CachedDependencies(abName);
  return cached ? *cached : none;
}

LoadRequestQueue::ServingScope::ServingScope(LoadRequestQueue& owner, const std::string& abName, bool fetching)
    : _owner(owner),
      _host(&owner._host),
      _abName(abName),
      _queue(nullptr),
      _pin(owner._registry, owner._host, abName, DependenciesOf(owner, abName, fetching)) {
  auto queue = owner._loadRequests.find(abName);
  if (queue != owner._loadRequests.end()) _queue = queue->second.get();
}

LoadRequestQueue::ServingScope::~ServingScope() {
  if (!_host) return;  // the queue went with its host
  // Abandoned (the host stopped its routines): the requests left are dropped
  // uncalled, as at teardown, so the bundle takes new requests and releases.
  if (std::unique_ptr<RequestFifo> queue = _owner.TakeQueue(_abName, _queue)) Recycle(std::move(queue));
  // The pin ends after the queue left the table, so the dependencies close.
}

// ---- Serving ----

std::unique_ptr<RequestFifo> LoadRequestQueue::TakeQueue(std::string_view abName, const RequestFifo* queue) {
  auto it = _loadRequests.find(abName);
  if (it == _loadRequests.end() || it->second.get() != queue) return nullptr;
  std::unique_ptr<RequestFifo> taken = std::move(it->second);
  _loadRequests.erase(it);
  return taken;
}

void LoadRequestQueue::Recycle(std::unique_ptr<RequestFifo> queue) {
  while (!queue->Empty()) {
    std::unique_ptr<LoadAssetRequest> request = queue->Dequeue();
    // Not called back, but a script function must not stay held in the pool.
    request->Drop();
    Pool<LoadAssetRequest>::Put(std::move(request));
  }
  Pool<RequestFifo>::Put(std::move(queue));
}

void LoadRequestQueue::CallBack(LoadAssetRequest& request, const AssetResult& result, const std::string& abName) {
  try {
    request.Callback(result);
  } catch (const std::exception& e) {
    request.Drop();
    Log::Error("OnLoadAsset failed, callback raised:" + abName + "\n" + e.what());
  }
}

void LoadRequestQueue::FailRequests(const std::string& abName) {
  auto it = _loadRequests.find(abName);
  if (it == _loadRequests.end()) {
    Log::Error("OnLoadAsset failed, not found requests by key:" + abName);
    return;
  }
  std::unique_ptr<RequestFifo> queue = std::move(it->second);
  _loadRequests.erase(it);
  while (!queue->Empty()) {
    std::unique_ptr<LoadAssetRequest> request = queue->Dequeue();
    if (request->Reference) _registry.IncreaseLoadedAssetBundleRef(abName);
    if (!request->AssetName.empty() || !request->AssetNames.empty()) {
      CallBack(*request, AssetResult::Nothing(), abName);
    } else {
      Log::Error("OnLoadAsset failed, invalid request :" + abName);
      request->Drop();
    }
    Pool<LoadAssetRequest>::Put(std::move(request));
  }
  Pool<RequestFifo>::Put(std::move(queue));
}

void LoadRequestQueue::DropAll() {
  for (auto& [name, queue] : _loadRequests)
    if (queue) Recycle(std::move(queue));
  _loadRequests.clear();
}

}  // namespace LuaFramework
