/*
 * Holds a script function with its release action and uses the pair up once: both Call forms go
 * through Invoke, while Release, destruction and move assignment drop it uncalled.
 */
#include "game/resources/ScriptCallback.h"

#include <utility>

namespace LuaFramework {

ScriptCallback::ScriptCallback(CallFn call, ReleaseFn release) : _call(std::move(call)), _release(std::move(release)) {
  // A release given without a call is discarded unrun, since _call alone decides whether the
  // holder is live.
  if (!_call) _release = nullptr;
}

ScriptCallback::ScriptCallback(ScriptCallback&& other) noexcept
    : _call(std::move(other._call)), _release(std::move(other._release)) {
  // A moved-from std::function has an unspecified value, so it is emptied by hand; otherwise the
  // source could still count as live and release a second time.
  other._call = nullptr;
  other._release = nullptr;
}

ScriptCallback& ScriptCallback::operator=(ScriptCallback&& other) noexcept {
  if (this != &other) {
    Release();
    _call = std::move(other._call);
    _release = std::move(other._release);
    other._call = nullptr;
    other._release = nullptr;
  }
  return *this;
}

ScriptCallback::~ScriptCallback() { Release(); }

void ScriptCallback::Call() { Invoke(nullptr); }

void ScriptCallback::Call(const AssetResult& argument) { Invoke(&argument); }

void ScriptCallback::Invoke(const AssetResult* argument) {
  if (!_call) return;
  // Taken out first: the function may hand in new requests that reuse this
  // holder's record, and a second Call must find nothing.
  CallFn call = std::move(_call);
  _call = nullptr;
  ReleaseFn release = std::move(_release);
  _release = nullptr;
  // Releases on scope exit, so also when the call leaves by an exception.
  struct ReleaseAfter {
    ReleaseFn& fn;
    ~ReleaseAfter() {
      if (fn) fn();
    }
  } guard{release};
  call(argument);
}

void ScriptCallback::Release() {
  if (!_call) return;
  _call = nullptr;
  ReleaseFn release = std::move(_release);
  _release = nullptr;
  if (release) release();
}

}  // namespace LuaFramework
