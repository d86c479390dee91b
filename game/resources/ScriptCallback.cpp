#include "game/resources/ScriptCallback.h"

#include <utility>

namespace LuaFramework {

ScriptCallback::ScriptCallback(CallFn call, ReleaseFn release) : call_(std::move(call)), release_(std::move(release)) {
  if (!call_) release_ = nullptr;
}

ScriptCallback::ScriptCallback(ScriptCallback&& other) noexcept
    : call_(std::move(other.call_)), release_(std::move(other.release_)) {
  other.call_ = nullptr;
  other.release_ = nullptr;
}

ScriptCallback& ScriptCallback::operator=(ScriptCallback&& other) noexcept {
  if (this != &other) {
    Release();
    call_ = std::move(other.call_);
    release_ = std::move(other.release_);
    other.call_ = nullptr;
    other.release_ = nullptr;
  }
  return *this;
}

ScriptCallback::~ScriptCallback() { Release(); }

void ScriptCallback::Call() { Invoke(nullptr); }

void ScriptCallback::Call(const AssetResult& argument) { Invoke(&argument); }

void ScriptCallback::Invoke(const AssetResult* argument) {
  if (!call_) return;
  // Taken out first: the function may hand in new requests that reuse this
  // holder's record, and a second Call must find nothing.
  CallFn call = std::move(call_);
  call_ = nullptr;
  ReleaseFn release = std::move(release_);
  release_ = nullptr;
  struct ReleaseAfter {
    ReleaseFn& fn;
    ~ReleaseAfter() {
      if (fn) fn();
    }
  } guard{release};
  call(argument);
}

void ScriptCallback::Release() {
  if (!call_) return;
  call_ = nullptr;
  ReleaseFn release = std::move(release_);
  release_ = nullptr;
  if (release) release();
}

}  // namespace LuaFramework
