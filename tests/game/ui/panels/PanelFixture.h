#pragma once
// The stage of the panel tests: an iOS device whose package holds one bundle
// per panel (and "sounds" with the button sounds), the UI layers of the boot
// scene, an event system, and the managers the panels use, driven by real
// scripts in the script manager's VM.

#include "engine/assets/AssetBundleManifest.h"
#include "engine/assets/Hash128.h"
#include "engine/core/SceneLoader.h"
#include "engine/ui/UiInput.h"
#include "game/audio/MusicManager.h"
#include "game/data/AppDataUtil.h"
#include "game/resources/ResourceManager.h"
#include "game/ui/panels/PanelManager.h"
#include "tests/engine/assets/BundleFixtures.h"
#include "tests/game/scripting/ScriptingFixture.h"

#include <functional>
#include <string>
#include <vector>

namespace panel_tests {

using LuaFramework::AppConst;
using LuaFramework::PanelManager;

// A panel template: a stretched rectangle with children given as scene nodes.
inline std::string PanelNode(const std::string& name, const std::string& children = "") {
  return R"({"name": ")" + name +
         R"(", "transform": {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
            "children": [)" +
         children + "]}";
}

// A square of 100 units at (x, y) from the centre of its parent.
inline std::string Square(const std::string& name, float x, float y, const std::string& components = "") {
  return R"({"name": ")" + name + R"(", "transform": {"type": "RectTransform", "anchorMin": [0.5, 0.5],
            "anchorMax": [0.5, 0.5], "sizeDelta": [100, 100], "anchoredPosition": [)" +
         std::to_string(x) + "," + std::to_string(y) + R"(]},
            "components": [{"type": "CanvasMesh"}, {"type": "Image"})" +
         (components.empty() ? "" : ", " + components) + "]}";
}

inline constexpr const char* kScene = R"([
  {"name": "Canvas", "tag": "Canvas", "transform": {"type": "RectTransform"},
   "components": [{"type": "Canvas"},
                  {"type": "CanvasScaler", "uiScaleMode": 1, "referenceResolution": [1280, 720],
                   "matchWidthOrHeight": 1}],
   "children": [
     {"name": "Windows", "tag": "Windows",
      "transform": {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]}},
     {"name": "Pops", "tag": "Pops",
      "transform": {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]}},
     {"name": "Walls", "tag": "Walls", "transform": {"type": "RectTransform"}, "children": [
       {"name": "Left", "transform": {"type": "RectTransform", "sizeDelta": [10, 720]}},
       {"name": "Right", "transform": {"type": "RectTransform", "sizeDelta": [10, 720]}},
       {"name": "Top", "transform": {"type": "RectTransform"}},
       {"name": "Bottom", "transform": {"type": "RectTransform"}}]}]},
  {"name": "EventSystem", "components": [{"type": "EventSystem"}]}
])";

// Records broadcasts and the lifecycle calls of every panel table listed.
inline constexpr const char* kScripts = R"(
log = {}
local function name(t) return t and t.name or 'nil' end
Event = {}
function Event.Brocast(event, prev, cur) log[#log + 1] = event .. ' ' .. name(prev) .. '>' .. name(cur) end
function MakePanel(panelName)
  local t = {}
  for _, f in ipairs({'OnEnable', 'OnDisable', 'OnDestroy'}) do
    t[f] = function() log[#log + 1] = f .. ' ' .. panelName end
  end
  t.Awake = function(go) log[#log + 1] = 'Awake ' .. go.name end
  t.Start = function(go) log[#log + 1] = 'Start ' .. go.name end
  _G[panelName] = t
  return t
end
function PM() return LuaFramework.LuaHelper.GetPanelManager() end
function Open(n) PM():CreatePanel(n, function() log[#log + 1] = 'opened ' .. n end) end
function Main() end
)";

class PanelTest : public testing_support::ScriptingFixture {
 protected:
  static engine::DeviceSettings Ios() {
    engine::DeviceSettings d;
    d.platform = engine::RuntimePlatform::Ios;
    return d;
  }

  explicit PanelTest(const std::string& extraScripts = "") : ScriptingFixture(Ios()) {
    engine::SceneLoader::Build(nlohmann::json::parse(kScene), nullptr, nullptr);
    WriteScript("Main.lua", std::string(kScripts) + extraScripts);
  }
  ~PanelTest() override { AppDataUtil::ForgetAll(); }

  // Writes one bundle per panel (name → template node), the sounds bundle and
  // the manifest, then starts the managers and the scripts.
  void Start(const std::vector<std::pair<std::string, std::string>>& panels,
             const std::vector<asset_fixtures::Item>& sounds = {},
             const std::vector<std::pair<std::string, std::vector<asset_fixtures::Item>>>& others = {}) {
    std::vector<engine::AssetBundleManifest::Bundle> listed;
    auto write = [&](const std::string& bundle, const std::vector<asset_fixtures::Item>& items) {
      std::string bytes = asset_fixtures::BundleBytes(bundle, items);
      engine::fs::CreateDirectories(AppConst::AppContentPath());
      engine::fs::WriteFile(AppConst::AppContentPath() + bundle, bytes);
      listed.push_back({bundle, engine::Md5(bytes), 0, {}});
    };
    for (const auto& [bundle, node] : panels) {
      std::string asset = nlohmann::json::parse(node).at("name").get<std::string>();
      write(bundle + ".assetbundle", {{asset, "Prefab", node}});
    }
    write("sounds.assetbundle", sounds);
    for (const auto& [bundle, items] : others) write(bundle + ".assetbundle", items);
    std::string error;
    auto manifest = engine::AssetBundleManifest::Create("iOS", listed, &error);
    ASSERT_TRUE(manifest) << error;
    asset_fixtures::WriteBundle(AppConst::AppContentPath() + "iOS", "iOS",
                                {{"AssetBundleManifest", "AssetBundleManifest", manifest->ToJson()}});
    using namespace LuaFramework;
    lua = AddLuaManager();
    auto& facade = AppFacade::Instance();
    panels_ = facade.AddManager<PanelManager>(ManagerName::Panel);
    music = facade.AddManager<MusicManager>(ManagerName::Music);
    res = facade.AddManager<ResourceManager>(ManagerName::Resource);
    res->Initialize();
    lua->InitStart();
    engine.Step();
  }

  PanelManager& pm() { return *panels_; }
  // Runs code, then steps frames until no create is in flight.
  void Do(const std::string& code) {
    Run(lua, code);
    Settle();
  }
  // Loads that do not set the opening state (preloads, reloads) take a few
  // frames as well.
  void Settle() {
    for (int i = 0; i < 60 && pm().isOpening(); ++i) engine.Step();
    engine.Step(10);
  }
  std::vector<std::string> TakeLog() {
    std::vector<std::string> out;
    for (const auto& v : Run(lua, "local l = log; log = {}; return unpack(l)")) out.push_back(v.ToString());
    return out;
  }
  std::string CurrentName() { return pm().Current() ? pm().Current()->gameObject()->name() : "none"; }
  int Count(const std::string& line) {
    auto texts = engine.log().Texts();
    return static_cast<int>(std::count(texts.begin(), texts.end(), line));
  }

  LuaFramework::LuaManager* lua = nullptr;
  PanelManager* panels_ = nullptr;
  LuaFramework::MusicManager* music = nullptr;
  LuaFramework::ResourceManager* res = nullptr;
};

// Windows Win1 ... WinN and the given extra panels, each with a script table.
inline std::vector<std::pair<std::string, std::string>> Windows(int n) {
  std::vector<std::pair<std::string, std::string>> out;
  for (int i = 1; i <= n; ++i)
    out.push_back({"win" + std::to_string(i), PanelNode("Win" + std::to_string(i) + "Panel")});
  return out;
}

}  // namespace panel_tests
