// AppDataUtil: the local data store's script-facing operations. A nil file name
// is the default file.

#include "engine/script/ScriptClass.h"
#include "game/data/AppDataUtil.h"
#include "game/scripting/bind/LuaBinder.h"

namespace LuaFramework {
namespace {
using Name = std::optional<std::string>;
// Turns an absent argument into an empty string, so AppDataUtil receives plain strings and sees no
// difference between nil and "" from a script.
std::string N(const Name& n) { return n.value_or(std::string()); }
}  // namespace

// Each entry passes its text arguments through N and hands numbers and flags on unchanged. The
// getters take no fallback from the script, so the result for a missing key is decided by
// AppDataUtil. SetString treats its value like a name: a nil value goes on as an empty string, not
// as a request to delete the key.
void BindAppDataUtil(engine::script::ScriptVM& vm) {
  vm.Class<AppDataUtil>("AppDataUtil")
      .Function("GetInt", [](Name path, Name key) { return AppDataUtil::GetInt(N(path), N(key)); })
      .Function("GetFloat", [](Name path, Name key) { return AppDataUtil::GetFloat(N(path), N(key)); })
      .Function("GetString", [](Name path, Name key) { return AppDataUtil::GetString(N(path), N(key)); })
      .Function("SetInt", [](Name path, Name key, int32_t v) { AppDataUtil::SetInt(N(path), N(key), v); })
      .Function("SetFloat", [](Name path, Name key, float v) { AppDataUtil::SetFloat(N(path), N(key), v); })
      .Function("SetString", [](Name path, Name key, Name v) { AppDataUtil::SetString(N(path), N(key), N(v)); })
      .Function("SaveData", [](Name path, bool release) { AppDataUtil::SaveData(N(path), release); })
      .Function("DeleteData", [](Name path, Name key) { AppDataUtil::DeleteData(N(path), N(key)); })
      .Function("InitFile", [](Name path) { AppDataUtil::InitFile(N(path)); })
      .Function("DeleteFile", [](Name path) { AppDataUtil::DeleteFile(N(path)); })
      .Function("ClearFiles", [](bool force) { AppDataUtil::ClearFiles(force); });
}

}  // namespace LuaFramework
