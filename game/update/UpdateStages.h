#pragma once
// What the game manager's stages (version check, extraction, remote update)
// share: the data store's keys, the list's name and the bounded list request.

#include "engine/nrbf/OrderedDictionary.h"
#include "engine/web/WebRequest.h"

#include <memory>
#include <string>

namespace LuaFramework::update_stages {

// The data store's default file, named by the empty string.
inline constexpr const char* kDefaultStoreFile = "";
inline constexpr const char* kPubVersion = "PubVersion";
inline constexpr const char* kResVersion = "ResVersion";

inline const char* BoolText(bool b) { return b ? "True" : "False"; }
inline bool Failed(const engine::WebRequest& request) { return request.isNetworkError() || request.isHttpError(); }

// "<SubPath>_files.txt", the resource list's name.
std::string ListName();
// A GET of a check file, configuration or list: bounded, and given up when it
// makes no progress.
std::unique_ptr<engine::WebRequest> GetList(std::string url);

// Adds name to the retarget dictionary when the asset loader reads it from the
// data directory and it is not there yet.
void Retarget(engine::nrbf::OrderedDictionary<std::string, bool>& downloads, const std::string& name, bool dotted);

}  // namespace LuaFramework::update_stages
