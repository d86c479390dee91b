// Panels and their scripts, each beside a baseline in the same run:
//   - 200 panels created through the panel manager from their bundle (load,
//     instantiate, script binding, registry) and destroyed again, against the
//     same template instantiated 200 times straight from the open bundle with
//     the same script-backed component and destroyed, one frame per panel in
//     both;
//   - a click injected into the event system reaching a script function bound
//     with AddClick (one frame each), against a bare call of the same script
//     function from C++ and against an empty frame.

#include "bench/BenchSupport.h"
#include "engine/assets/AssetBundle.h"
#include "engine/assets/AssetBundleManifest.h"
#include "engine/assets/BundleWriter.h"
#include "engine/assets/Hash128.h"
#include "engine/assets/Prefab.h"
#include "engine/core/FileUtil.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/SceneLoader.h"
#include "engine/ui/UiInput.h"
#include "game/GameTypes.h"
#include "game/framework/AppConst.h"
#include "game/framework/AppFacade.h"
#include "game/framework/LuaConst.h"
#include "game/framework/ManagerName.h"
#include "game/resources/ResourceManager.h"
#include "game/scripting/LuaBehaviour.h"
#include "game/scripting/LuaManager.h"
#include "game/ui/panels/PanelManager.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

namespace {

using namespace LuaFramework;

// Five benchmarks share one lazily built Stage: a temporary engine holding a canvas scene, a panel
// bundle, its manifest and a Main.lua on disk, with the script, panel and resource managers
// running on top. The first two create and destroy panels; the other three work on a single panel
// that OpenForClicks leaves open for the rest of the process, so they are registered last. Items
// processed turn each result into a rate, and main combines those rates into ratios once the runs
// are over.
constexpr int kPanels = 200;

const char* kScene = R"([
  {"name": "Canvas", "tag": "Canvas", "transform": {"type": "RectTransform"}, "components": [{"type": "Canvas"}],
   "children": [
     {"name": "Windows", "tag": "Windows",
      "transform": {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]}},
     {"name": "Pops", "tag": "Pops",
      "transform": {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]}}]},
  {"name": "EventSystem", "components": [{"type": "EventSystem"}]}
])";

// A pop of a dozen images, texts and a button, as a small real panel.
std::string Template() {
  // Even items become an Image and odd ones a Text: Item0 is an Image with no leading comma, Item1
  // a Text preceded by one.
  std::string children;
  for (int i = 0; i < 12; ++i) {
    children += (i ? "," : "") + std::string(R"({"name": "Item)") + std::to_string(i) +
                R"(", "transform": {"type": "RectTransform", "sizeDelta": [80, 40]},
                 "components": [{"type": "CanvasMesh"}, {"type": )" +
                (i % 2 ? R"("Text", "text": "item"})" : R"("Image"})") + "]}";
  }
  // The leading comma relies on the loop having written at least one item. Equal anchors at 0.5
  // pin the button to its parent's middle at a fixed 100 by 100.
  children += R"(, {"name": "Ok", "transform": {"type": "RectTransform", "anchorMin": [0.5, 0.5],
      "anchorMax": [0.5, 0.5], "sizeDelta": [100, 100]},
      "components": [{"type": "CanvasMesh"}, {"type": "Image"}, {"type": "Button"}]})";
  return R"({"name": "BenchExPanel", "transform": {"type": "RectTransform"}, "children": [)" + children + "]}";
}

// Bind reads BenchExPanel.gameObject and BenchExPanel.transform, which this script never assigns,
// so it can only run once the panel has been opened.
const char* kScripts = R"(
clicks = 0
BenchExPanel = {}
function BenchExPanel.Awake(go) BenchExPanel.awoken = (BenchExPanel.awoken or 0) + 1 end
function OnClick(go) clicks = clicks + 1 end
function Bind()
  local b = BenchExPanel.gameObject:GetComponent('LuaBehaviour')
  b:AddClick(BenchExPanel.transform:Find('Ok').gameObject, OnClick)
end
function Main() end
)";

struct Stage {
  // Declared first, so the engine exists before the constructor body uses it and is destroyed
  // after the other members. The pointers below are not deleted by Stage.
  bench::TempEngine temp{engine::RuntimePlatform::Ios};
  LuaManager* lua = nullptr;
  PanelManager* panels = nullptr;
  ResourceManager* res = nullptr;
  engine::Prefab* prefab = nullptr;

  Stage() {
    engine::Log::SetEnabled(false);
    // The paths used below are read only after both resets.
    LuaConst::ResetForNewDevice();
    AppConst::ResetForNewDevice();
    RegisterGameTypes();
    engine::SceneLoader::Build(nlohmann::json::parse(kScene), nullptr, nullptr);
    std::string content = AppConst::AppContentPath();
    engine::fs::CreateDirectories(content);
    engine::BundleWriter writer("benchex.assetbundle");
    writer.Add("BenchExPanel", "Prefab", Template());
    std::string bytes = writer.Build();
    engine::fs::WriteFile(content + "benchex.assetbundle", bytes);
    std::string error;
    // The hash must come from the same bytes that were written as the bundle, so any change to the
    // template has to happen before this point.
    auto manifest =
        engine::AssetBundleManifest::Create("iOS", {{"benchex.assetbundle", engine::Md5(bytes), 0, {}}}, &error);
    engine::BundleWriter m("iOS");
    m.Add("AssetBundleManifest", "AssetBundleManifest", manifest->ToJson());
    engine::fs::WriteFile(content + "iOS", m.Build());
    engine::fs::CreateDirectories(LuaConst::luaResDir());
    // The script has to be on disk before InitStart, since nothing else here loads it and Bind and
    // OnClick are later looked up by name.
    engine::fs::WriteFile(LuaConst::luaResDir() + "/Main.lua", std::string(kScripts));

    engine::GameObject::Create("GameManager");
    auto& facade = AppFacade::Instance();
    lua = facade.AddManager<LuaManager>(ManagerName::Lua);
    panels = facade.AddManager<PanelManager>(ManagerName::Panel);
    res = facade.AddManager<ResourceManager>(ManagerName::Resource);
    res->Initialize();
    lua->InitStart();
    // Loaded once during setup, which keeps loading out of the direct benchmark's timed loop.
    prefab = res->LoadAssetSync<engine::Prefab>("benchex", "BenchExPanel");
    if (!prefab) std::fprintf(stderr, "PanelBench: the template did not load\n");
  }
  void Step() { temp.engine().Step(1); }
};

Stage& TheStage() {
  static Stage stage;
  return stage;
}

// Keeps the value of the last run, as the benchmark function may be called several times.
double g_framesPerPanel = 0;

void BM_Create200PanelsThroughTheManager(benchmark::State& state) {
  Stage& s = TheStage();
  int frames = 0;
  for (auto _ : state) {
    frames = 0;
    for (int i = 0; i < kPanels; ++i) {
      s.panels->CreatePanel("BenchEx");
      // Opening may span several frames. With two opening frames plus the one after destroying, a
      // panel costs 3, so 200 panels give 600 frames and a result of 3.00.
      while (s.panels->isOpening()) {
        s.Step();
        ++frames;
      }
      s.panels->DestroyPanel("BenchEx");
      s.Step();
      ++frames;
    }
  }
  g_framesPerPanel = static_cast<double>(frames) / kPanels;
  state.SetItemsProcessed(state.iterations() * kPanels);
}

void BM_Instantiate200PanelsDirectly(benchmark::State& state) {
  Stage& s = TheStage();
  engine::Transform* pops = s.panels->Pops();
  for (auto _ : state) {
    for (int i = 0; i < kPanels; ++i) {
      engine::GameObject* go = s.prefab->Instantiate(pops);
      // Named before LuaBehaviour is added, so the object already carries the script table's name
      // when the component is attached.
      go->set_name("BenchExPanel");
      go->AddComponent<LuaBehaviour>();
      engine::Object::Destroy(go);
      s.Step();
    }
  }
  state.SetItemsProcessed(state.iterations() * kPanels);
}

// A panel left open for the click benchmarks, its button at the screen's centre.
void OpenForClicks(Stage& s) {
  // The three click benchmarks all come through here, and each may be run repeatedly; the flag
  // keeps the panel from being created and its handler bound a second time.
  static bool opened = false;
  if (opened) return;
  opened = true;
  s.panels->CreatePanel("BenchEx");
  while (s.panels->isOpening()) s.Step();
  s.lua->GetFunction("Bind").Call();
  s.Step();
}

void BM_InjectedClickToScript(benchmark::State& state) {
  Stage& s = TheStage();
  OpenForClicks(s);
  // Half of a 1280 by 720 screen; another screen size would need another point to hit the button.
  engine::Vector2 centre(640, 360);
  for (auto _ : state) {
    // Press and release are both injected before the step, so each click costs exactly one frame.
    engine::UiInput::PointerDown(centre);
    engine::UiInput::PointerUp(centre);
    s.Step();
  }
  // The script's counter carries over between runs, so it may exceed this run's iterations: a run
  // of 1 followed by one of 100 leaves 101, which passes.
  double clicks = *s.lua->GetLuaState()->DoString("return clicks").at(0).AsNumber();
  if (clicks < static_cast<double>(state.iterations())) state.SkipWithError("clicks did not reach the script");
  state.SetItemsProcessed(state.iterations());
}

void BM_EmptyFrame(benchmark::State& state) {
  Stage& s = TheStage();
  // The same panel is open as in the click benchmark, so subtracting this frame leaves the cost of
  // the click itself.
  OpenForClicks(s);
  for (auto _ : state) s.Step();
  state.SetItemsProcessed(state.iterations());
}

void BM_BareScriptCall(benchmark::State& state) {
  Stage& s = TheStage();
  OpenForClicks(s);
  // The function and the button are looked up outside the loop, so only the call is timed. The
  // lookup of the button needs the panel to be open already.
  engine::script::ScriptFunction f = s.lua->GetFunction("OnClick");
  engine::GameObject* ok = s.panels->Find("BenchExPanel")->transform()->Find("Ok")->gameObject();
  for (auto _ : state) f.Call(ok);
  state.SetItemsProcessed(state.iterations());
}

BENCHMARK(BM_Create200PanelsThroughTheManager)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Instantiate200PanelsDirectly)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InjectedClickToScript);
BENCHMARK(BM_EmptyFrame);
BENCHMARK(BM_BareScriptCall);

}  // namespace

int main(int argc, char** argv) {
  return bench::RunAndReport(argc, argv, [](const bench::RateReporter& r) {
    double manager = r.rate("BM_Create200PanelsThroughTheManager");
    double direct = r.rate("BM_Instantiate200PanelsDirectly");
    // The guard avoids dividing by zero when a rate is missing. Higher is better: 50 against 100
    // panels per second prints 0.50x.
    if (manager > 0 && direct > 0) {
      std::printf("\npanels created and destroyed through the manager / instantiated directly:\n");
      std::printf("  panels per second  %.2fx (%.0f vs %.0f), %.2f frames per panel through the manager\n",
                  manager / direct, manager, direct, g_framesPerPanel);
    }
    double click = r.rate("BM_InjectedClickToScript");
    double frame = r.rate("BM_EmptyFrame");
    double bare = r.rate("BM_BareScriptCall");
    if (click > 0 && frame > 0 && bare > 0) {
      // Rates become microseconds per item. At 50000 clicks, 100000 frames and 2000000 calls per
      // second these are 20, 10 and 0.5, so the click's own cost is 20x a bare call and the whole
      // click frame 40, the figure the goal applies to.
      double clickUs = 1e6 / click, frameUs = 1e6 / frame, bareUs = 1e6 / bare;
      std::printf("\ninjected click to script call / bare script call:\n");
      std::printf("  %.2f us per click frame, %.2f us per empty frame, %.3f us per bare call\n", clickUs, frameUs,
                  bareUs);
      std::printf("  the click's own cost (click frame - empty frame) = %.2fx a bare call\n",
                  (clickUs - frameUs) / bareUs);
      std::printf("click frame / bare script call: ratio %.1f (goal <= 100)\n", clickUs / bareUs);
    }
  });
}
