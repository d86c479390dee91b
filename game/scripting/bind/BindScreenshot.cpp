// Engine.Screenshot: scripts save what the screen shows.
//
// Engine.Screenshot.Save(name) draws the current frame (the UI rebuilt first)
// and writes it as a PNG to "screenshots/<name>" under the persistent data
// folder. It returns the path written, or nil with a logged warning. Scripts
// come with downloaded bundles, so the name must be a plain file name ending
// in ".png": nothing a script passes can write outside that folder.

#include "engine/core/Application.h"
#include "engine/core/FileUtil.h"
#include "engine/core/Log.h"
#include "engine/script/ScriptClass.h"
#include "engine/ui/FramePainter.h"
#include "engine/ui/UiSystem.h"
#include "game/scripting/bind/LuaBinder.h"

#include <optional>
#include <string>

namespace LuaFramework {
namespace {

bool PlainPngName(std::string_view name) {
  return name.size() > 4 && name.find_first_of("/\\") == std::string_view::npos && name.front() != '.' &&
         engine::fs::EndsWith(name, ".png");
}

std::optional<std::string> Save(std::string_view name) {
  if (!PlainPngName(name)) {
    engine::Log::Warning("Screenshot.Save: not a plain .png file name: " + std::string(name));
    return std::nullopt;
  }
  std::string dir = engine::Application::persistentDataPath() + "/screenshots";
  std::string path = dir + "/" + std::string(name);
  std::string error;
  if (engine::UiSystem* ui = engine::UiSystem::Find()) ui->PerformUpdate();
  static engine::FramePainter painter;  // keeps its frame between calls
  if (!engine::fs::CreateDirectories(dir) || !painter.SaveScreenshot(path, &error)) {
    engine::Log::Warning("Screenshot.Save failed: " + (error.empty() ? "cannot create " + dir : error));
    return std::nullopt;
  }
  return path;
}

}  // namespace

void BindScreenshot(engine::script::ScriptVM& vm) {
  vm.Class<engine::FramePainter>("Engine.Screenshot").Function("Save", [](std::string_view name) {
    return Save(name);
  });
}

}  // namespace LuaFramework
