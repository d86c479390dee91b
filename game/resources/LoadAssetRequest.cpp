/*
 * Refills a recycled request record and delivers its one result, to the script function first and
 * then to the in-process action.
 */
#include "game/resources/LoadAssetRequest.h"

#include <utility>

namespace LuaFramework {

void LoadAssetRequest::Reset(std::string_view assetName, const std::vector<std::string>* assetNames, bool reference,
                             ScriptCallback luaFunction, AssetAction action) {
  AssetName.assign(assetName);
  if (assetNames)
    AssetNames.assign(assetNames->begin(), assetNames->end());
  else
    AssetNames.clear();
  Reference = reference;
  _luaFunc = std::move(luaFunction);
  _action = std::move(action);
}

void LoadAssetRequest::Callback(const AssetResult& asset) {
  if (_luaFunc.IsLive()) _luaFunc.Call(asset);
  if (_action) {
    // Moved out before the call, so a callback that reenters this record finds no action to run
    // twice.
    AssetAction action = std::move(_action);
    _action = nullptr;
    action(asset);
  }
}

void LoadAssetRequest::Drop() {
  _luaFunc.Release();
  _action = nullptr;
}

}  // namespace LuaFramework
