// Scripts saving the screen.

#include "engine/core/Application.h"
#include "engine/core/FileUtil.h"
#include "engine/core/GameObject.h"
#include "engine/render/PngCodec.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "tests/game/scripting/ScriptingFixture.h"

#include <memory>

using namespace LuaFramework;
using engine::script::ScriptValue;

namespace {

using ScreenshotBindingTest = testing_support::ScriptingFixture;

// Follows one frame from a script call to the file on disk and back through the decoder, so the
// returned path, the written bytes and the drawn colour are checked together.
TEST_F(ScreenshotBindingTest, AScriptSavesTheFrameUnderThePersistentDataFolder) {
  using namespace engine;
  GameObject* canvas = GameObject::Create("Canvas", nullptr, std::make_unique<RectTransform>());
  canvas->AddComponent<Canvas>();
  GameObject* img = GameObject::Create("Red", canvas->transform(), std::make_unique<RectTransform>());
  // At 4000 by 4000 the square reaches past the corners of the screen, which the check of
  // pixels[0] relies on.
  static_cast<RectTransform*>(img->transform())->set_sizeDelta({4000, 4000});
  img->AddComponent<Image>()->set_color(Color::red());
  LuaManager* lua = AddLuaManager();
  auto r = Run(lua, "return Engine.Screenshot.Save('boot.png')");
  std::string want = Application::persistentDataPath() + "/screenshots/boot.png";
  ASSERT_EQ(r, (std::vector<ScriptValue>{want}));
  auto file = fs::ReadFile(want);
  ASSERT_TRUE(file);
  auto png = PngCodec::Decode(std::span(reinterpret_cast<const uint8_t*>(file->data()), file->size()));
  ASSERT_TRUE(png);
  EXPECT_EQ(png->width, Screen::width());
  EXPECT_EQ(png->pixels[0], Color32(255, 0, 0, 255));  // the UI was rebuilt before drawing
}

TEST_F(ScreenshotBindingTest, NamesThatLeaveTheFolderOrAreNotPngAreRefused) {
  LuaManager* lua = AddLuaManager();
  // Each name passes through two readers: the last one is a\\b.png once C++ has read it and
  // a\b.png once Lua has, so it tests a single backslash.
  for (const char* name : {"../escape.png", "/tmp/abs.png", "sub/dir.png", "shot.txt", ".png", "..png", "a\\\\b.png"}) {
    SCOPED_TRACE(name);
    auto r = Run(lua, std::string("return Engine.Screenshot.Save('") + name + "')");
    // A refusal still returns one value, the empty ScriptValue, so the result is a vector of one
    // and not an empty vector.
    EXPECT_EQ(r, (std::vector<ScriptValue>{ScriptValue()}));
  }
  EXPECT_TRUE(engine.log().Contains("Screenshot.Save: not a plain .png file name: ../escape.png"));
  EXPECT_FALSE(engine::fs::Exists(engine::Application::persistentDataPath() + "/escape.png"));
}

}  // namespace
