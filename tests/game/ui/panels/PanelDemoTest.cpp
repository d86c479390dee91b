// The panel demo (demo/panels): its bundles built by the bundler, its scene and
// scripts, the buttons pressed by injected pointer input. Set PANEL_DEMO_WAV to
// a file name to keep what the mixer rendered as a WAV file.

#include "engine/core/FileUtil.h"
#include "engine/core/SceneLoader.h"
#include "engine/media/AudioMixer.h"
#include "engine/ui/UiInput.h"
#include "game/audio/MusicManager.h"
#include "game/data/AppDataUtil.h"
#include "game/resources/ResourceManager.h"
#include "game/ui/panels/PanelManager.h"
#include "tests/game/scripting/ScriptingFixture.h"

#include <cstdlib>

namespace {

using engine::UiInput;
using engine::Vector2;
using namespace LuaFramework;

// Runs the panel demo from its build script to the sound it renders. The script packs the bundles
// into a temporary directory, a device is set up on that package, and the fixture then builds the
// scene, starts the managers and lets the scripts open the first panel. The test presses buttons
// at fixed screen positions and checks the current panel, the log and the loudness. Frames()
// advances the engine and collects the sound, so peak describes the latest call to it alone.
engine::DeviceSettings Ios(const std::string& package) {
  engine::DeviceSettings d;
  d.platform = engine::RuntimePlatform::Ios;
  d.package = package;
  return d;
}

std::string BuildPackage(const std::string& out) {
  std::string build = std::string(TEST_SOURCE_DIR) + "/demo/panels/build.sh " + TEST_BINARY_DIR + " " + out;
  // A failed build is recorded without stopping here: the fatal assertions of GoogleTest cannot be
  // used in a function that returns a value.
  EXPECT_EQ(std::system(build.c_str()), 0);
  return out;
}

// Built before the device that reads it.
struct DemoPackage {
  testing_support::TempDir packageDir;
};

// DemoPackage is the first base, so packageDir exists when the initialiser of ScriptingFixture
// builds into it, and it is removed after the fixture is gone.
class PanelDemoTest : private DemoPackage, public testing_support::ScriptingFixture {
 protected:
  PanelDemoTest() : ScriptingFixture(Ios(BuildPackage(packageDir / "package"))) {
    auto scene = nlohmann::json::parse(
        *engine::fs::ReadFile(std::string(TEST_SOURCE_DIR) + "/demo/panels/package/bin/scenes/Panels.json"));
    nlohmann::json objects = nlohmann::json::array();
    for (const auto& node : scene.at("objects"))
      if (node.at("name") != "Bootstrap") objects.push_back(node);  // the fixture starts the managers
    engine::SceneLoader::Build(objects, nullptr, nullptr);
    // Switched on before the managers and scripts start, so the capture runs from the first frame.
    engine::AudioMixer::Current().set_capture(true);
    lua = AddLuaManager();
    auto& facade = AppFacade::Instance();
    pm = facade.AddManager<PanelManager>(ManagerName::Panel);
    facade.AddManager<MusicManager>(ManagerName::Music);
    facade.AddManager<ResourceManager>(ManagerName::Resource);
    lua->GetLuaState()->AddSearchPathFirst(std::string(TEST_SOURCE_DIR) + "/demo/panels/scripts");
    // Set before InitStart, so that the demo's scripts find it when they start.
    Run(lua, "PanelDemoAutoplay = false");
    lua->InitStart();
    Frames(5);
  }
  ~PanelDemoTest() override { AppDataUtil::ForgetAll(); }

  void Frames(int n) {
    engine.Step(n);
    // Taking the samples empties the capture. rendered keeps growing over the whole test, while
    // peak is worked out from these frames alone.
    std::vector<float> out = engine::AudioMixer::Current().TakeCaptured();
    rendered.insert(rendered.end(), out.begin(), out.end());
    peak = engine::AudioMixer::Peak(out);
  }
  // Presses at a button's place (160 x 60 units on the 1280 x 720 screen).
  void Press(Vector2 at) {
    UiInput::PointerDown(at);
    UiInput::PointerUp(at);
    Frames(6);
  }
  std::string Current() { return pm->Current() ? pm->Current()->gameObject()->name() : "none"; }

  LuaManager* lua;
  PanelManager* pm;
  std::vector<float> rendered;
  float peak = 0;
};

TEST_F(PanelDemoTest, ButtonsPressedByPointerPushAPopAndGoBackWithTheirSounds) {
  ASSERT_EQ(Current(), "MainPanel");
  EXPECT_TRUE(engine.log().Contains("[PANELS] Panel_Changed none -> MainPanel, stack []"));

  Press({440, 360});  // Shop
  EXPECT_EQ(Current(), "ShopPanel");
  EXPECT_GT(peak, 0.1f) << "the click sound plays";
  EXPECT_TRUE(engine.log().Contains("[PANELS] Panel_Changed MainPanel -> ShopPanel, stack [MainPanel]"));

  Press({640, 360});  // Buy
  EXPECT_TRUE(engine.log().Contains("[PANELS] pop TipEx shown"));
  // The pop lies over the shop and does not become the current panel.
  EXPECT_EQ(Current(), "ShopPanel");
  Press({940, 160});  // Close, on the pop
  EXPECT_TRUE(engine.log().Contains("[PANELS] pop TipEx hidden"));

  Frames(30);
  // Covers all 30 frames, so the click that closed the pop must have died away within the six
  // frames of its own press.
  EXPECT_EQ(peak, 0.0f) << "silence between the clicks";
  Press({240, 610});  // Back
  EXPECT_EQ(Current(), "MainPanel");
  EXPECT_GT(peak, 0.1f);
  EXPECT_TRUE(engine.log().Contains("[PANELS] Panel_Changed ShopPanel -> MainPanel, stack []"));

  // Writing the file is optional and happens when the variable is set; it holds the sound from the
  // start of the test, not just the last press.
  if (const char* wav = std::getenv("PANEL_DEMO_WAV")) {
    EXPECT_TRUE(engine::AudioMixer::WriteWav(wav, rendered));
  }
}

}  // namespace
