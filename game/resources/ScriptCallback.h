#pragma once
// ScriptCallback: the resource manager's hold on a script function handed in
// with a request. Move-only. The binding layer wraps a script function
// reference into it: `call` runs the function (with no argument when given
// null, else with the one result), `release` gives the reference back to the VM.
//
// Live from construction with a call until Release. Call runs the function at
// most once and releases it right after; Release (or destruction) of a live
// callback releases it uncalled. Either way `release` runs exactly once.
// Main thread only.

#include "game/resources/AssetResult.h"

#include <functional>

namespace LuaFramework {

class ScriptCallback {
 public:
  using CallFn = std::function<void(const AssetResult* argument)>;
  using ReleaseFn = std::function<void()>;

  ScriptCallback() = default;
  explicit ScriptCallback(CallFn call, ReleaseFn release = {});
  ScriptCallback(ScriptCallback&& other) noexcept;
  ScriptCallback& operator=(ScriptCallback&& other) noexcept;
  ScriptCallback(const ScriptCallback&) = delete;
  ScriptCallback& operator=(const ScriptCallback&) = delete;
  ~ScriptCallback();

  bool IsLive() const { return static_cast<bool>(_call); }
  // Calls with no argument, then releases. Nothing when not live.
  void Call();
  // Calls with one argument (which may be nothing), then releases.
  void Call(const AssetResult& argument);
  // Releases uncalled. Nothing when not live.
  void Release();

 private:
  void Invoke(const AssetResult* argument);

  CallFn _call;
  ReleaseFn _release;
};

}  // namespace LuaFramework
