#pragma once
// LoadAssetRequest: one waiting asynchronous asset request. Records are
// recycled through a pool: Reset overwrites every field, and the strings keep
// their capacity, so a recycled record takes new names without allocating.
// Callback calls the script function (then releases it) and the in-process
// action, each at most once. Main thread only.

#include "game/resources/AssetResult.h"
#include "game/resources/ScriptCallback.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace LuaFramework {

class LoadAssetRequest {
 public:
  // In-process callback: receives the request's one result.
  using AssetAction = std::function<void(const AssetResult&)>;

  std::string AssetName;                // empty for a list request
  std::vector<std::string> AssetNames;  // empty for a single request
  bool Reference = false;

  // assetNames null for a single request.
  void Reset(std::string_view assetName, const std::vector<std::string>* assetNames, bool reference,
             ScriptCallback luaFunction, AssetAction action);
  void Callback(const AssetResult& asset);
  // Releases the script function uncalled and forgets the action: for a record
  // that goes back to the pool without being served.
  void Drop();
  bool HasScriptFunction() const { return _luaFunc.IsLive(); }

 private:
  ScriptCallback _luaFunc;
  AssetAction _action;
};

}  // namespace LuaFramework
