// What scripts reach of the battle background and the camera follower.

#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/render/Camera.h"
#include "game/battle/CameraFollower.h"
#include "game/battle/MoveBattleBg.h"
#include "tests/game/scripting/ScriptingFixture.h"

using namespace engine;

namespace {

// Checks the battle background and the camera follower from the script side: Lua finds the
// component by name, calls it, and the test reads the result from the C++ object or from the
// returned values. The constructor starts a Lua manager on an empty main script and then clears
// the log, so the exact error lists compared later hold just what the test's own script caused.
class BattleBindingTest : public testing_support::ScriptingFixture {
 protected:
  BattleBindingTest() {
    WriteScript("Main.lua", "function Main() end");
    lua = AddLuaManager();
    lua->InitStart();
    engine.log().Clear();
  }
  std::vector<script::ScriptValue> Script(const std::string& code) { return Run(lua, code); }
  LuaFramework::LuaManager* lua;
};

TEST_F(BattleBindingTest, ScriptsStartStopAndSwapTheBackground) {
  auto* bg = GameObject::Create("bg")->AddComponent<MoveBattleBg>();
  Script("bg = GameObject.Find('bg'):GetComponent('MoveBattleBg') bg:StartMove(10, 20, 5)");
  EXPECT_TRUE(bg->Moving);
  EXPECT_FLOAT_EQ(bg->distance02, 20);
  // Both arguments are nil, yet one error is expected: the top picture is checked first and the
  // call stops there.
  Script("bg:EndMove() bg:ChangeMoveBg(nil, nil)");
  EXPECT_FALSE(bg->Moving);
  EXPECT_EQ(Lines(LogLevel::Error), std::vector<std::string>{"topBgTr is null"});
}

TEST_F(BattleBindingTest, ScriptsSetTheFollowerAndGetScreenPointsAsTwoNumbers) {
  auto* go = GameObject::Create("cam");
  go->AddComponent<Camera>()->orthographic = true;
  go->transform()->set_position(Vector3(0, 0, -10));
  auto* follower = go->AddComponent<CameraFollower>();
  GameObject::Create("panel")->transform()->set_position(Vector3(1, 2, 0));
  // The screen's centre is the camera's axis: the panel's local point is minus its position.
  std::string centre = std::to_string(Screen::width() / 2.0) + ", " + std::to_string(Screen::height() / 2.0);
  // The follower returns x and y as two Lua results, so the script can take each pair into two
  // locals. The nil transform comes first and must not stop the rest of the script.
  auto results = Script(
      "local f = GameObject.Find('cam'):GetComponent('CameraFollower') f.smooth = 3 f._offset = Vector3.New(1, 2, -10) "
      "f:SetBound(0, 0, 100, 100) f:SetCullingMask(4) "
      "local x, y = f:ScreenToLocalPoint(nil, 1, 2) "
      "local a, b = f:ScreenToLocalPoint(GameObject.Find('panel').transform, " +
      centre +
      ") "
      "return x, y, f.smooth, f._offset.z, a, b");
  EXPECT_FLOAT_EQ(follower->smooth, 3);
  EXPECT_EQ(follower->_offset, Vector3(1, 2, -10));
  EXPECT_EQ(go->GetComponent<Camera>()->cullingMask, 4);
  ASSERT_EQ(results.size(), 6u);
  // A missing transform gives 0, 0 along with the logged error, not nil values.
  EXPECT_EQ(results[0].To<float>(), 0);
  EXPECT_EQ(results[1].To<float>(), 0);
  EXPECT_EQ(results[2].To<float>(), 3);
  EXPECT_EQ(results[3].To<float>(), -10);
  // The centre of the screen maps to world (0, 0) for this camera, and the panel stands at (1, 2),
  // which gives (-1, -2) in its own space.
  EXPECT_NEAR(results[4].To<float>(), -1, 1e-4);
  EXPECT_NEAR(results[5].To<float>(), -2, 1e-4);
  EXPECT_EQ(Lines(LogLevel::Error), std::vector<std::string>{"tr is null"});
}

}  // namespace
