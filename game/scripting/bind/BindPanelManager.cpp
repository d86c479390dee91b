// LuaFramework.PanelManager: creating, preloading, closing and destroying
// panels, the walls, FitPanel and the layer transforms. A nil or empty panel
// name is a script error; a callback is released once its operation is over.

#include "engine/script/ScriptClass.h"
#include "game/scripting/bind/LuaBinder.h"
#include "game/ui/panels/PanelManager.h"

namespace LuaFramework {
namespace {
using Name = std::optional<std::string>;
using Func = std::optional<PanelManager::Func>;
std::string N(const Name& n) { return n.value_or(std::string()); }
}  // namespace

void BindPanelManager(engine::script::ScriptVM& vm) {
  using PM = PanelManager;
  vm.Class<PM>("LuaFramework.PanelManager")
      .Base<Manager>()
      .Method("FitPanel", &PM::FitPanel)
      .Method("CreatePanel", [](PM& m, Name name, Func cb) { m.CreatePanel(N(name), cb.value_or(nullptr)); })
      .Method("PreloadPanel", [](PM& m, Name name, Func cb) { m.PreloadPanel(N(name), cb.value_or(nullptr)); })
      .Method("DestroyPanel", [](PM& m) { m.DestroyPanel(); })
      .Method("DestroyPanel", [](PM& m, Name name) { m.DestroyPanel(N(name)); })
      .Method("ClosePanel", [](PM& m) { m.ClosePanel(); })
      .Method("ClosePanel", [](PM& m, Name name) { m.ClosePanel(N(name)); })
      .Method("ShowWalls", &PM::ShowWalls)
      .Method("HideWalls", &PM::HideWalls)
      .Property("GuiCamera", [](PM& m) { return m.GuiCamera(); })
      .Property("Canvas", [](PM& m) { return m.Canvas(); })
      .Property("Windows", [](PM& m) { return m.Windows(); })
      .Property("Pops", [](PM& m) { return m.Pops(); })
      .Property("Walls", [](PM& m) { return m.Walls(); })
      .Property("Current", [](PM& m) { return m.Current(); });
}

}  // namespace LuaFramework
