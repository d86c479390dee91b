// The demo's mine scene and scripts (demo/mine), driven by injected taps and
// drags as a finger would: the scripts print the cells the taps hit.

#include "engine/core/FileUtil.h"
#include "engine/core/GameObject.h"
#include "engine/core/SceneLoader.h"
#include "engine/ui/UiInput.h"
#include "game/data/AppDataUtil.h"
#include "game/mine/MineGame.h"
#include "tests/game/scripting/ScriptingFixture.h"

#include <fmt/format.h>

using engine::GameObject;
using engine::UiInput;
using engine::Vector2;
using engine::Vector3;

namespace {

class MineDemoTest : public testing_support::ScriptingFixture {
 protected:
  MineDemoTest() {
    AppDataUtil::ForgetAll();
    auto scene = nlohmann::json::parse(
        *engine::fs::ReadFile(std::string(TEST_SOURCE_DIR) + "/demo/mine/package/bin/scenes/Mine.json"));
    // The startup sequence is the fixture's own.
    nlohmann::json objects = nlohmann::json::array();
    for (const auto& node : scene.at("objects"))
      if (node.at("name") != "Bootstrap") objects.push_back(node);
    engine::SceneLoader::Build(objects, nullptr, nullptr);
    lua = AddLuaManager();
    // The search path and the MineDemoAutoplay flag are both set before InitStart, so that the
    // demo's scripts are found first and the flag is there when they start.
    lua->GetLuaState()->AddSearchPathFirst(std::string(TEST_SOURCE_DIR) + "/demo/mine/scripts");
    Run(lua, "MineDemoAutoplay = false");
    lua->InitStart();
    game = GameObject::Find("MineCanvas/Receiver")->GetComponent<Mine::MineGame>();
    engine.Step();
  }
  ~MineDemoTest() override { AppDataUtil::ForgetAll(); }

  // Goes from the cell's place in the chunk to world space and then to screen pixels, the opposite
  // way to a tap, so a test can aim at a cell by its id.
  Vector2 ScreenOfCell(int32_t id) const {
    const Mine::HexMap* map = game->map.get();
    Vector3 world = map->chunk()->transform()->TransformPoint(Vector3(map->FindNode(id)->LocalPosition()));
    Vector3 s = game->cam->WorldToScreenPoint(world);
    return {s.x, s.y};
  }
  int32_t CentreCell() const {
    Vector3 p = game->cam->transform()->position();
    return game->ConvertPosToId({p.x, p.y, 0});
  }
  // The status is passed in and not read from the node, because a line describes the cell at the
  // time of its tap. By the end the centre cell has lines with both 0 and 1.
  std::string TapLine(int32_t id, int32_t status) const {
    const Mine::HexNode* n = game->map->FindNode(id);
    return fmt::format("[MINE] tap cell {0} row {1} col {2} status {3}", id, n->row, n->col, status);
  }
  void Tap(Vector2 at) {
    UiInput::PointerDown(at);
    UiInput::PointerUp(at);
    engine.Step();
  }

  LuaFramework::LuaManager* lua;
  Mine::MineGame* game;
};

TEST_F(MineDemoTest, TheScriptsOpenTheFieldAndPrintTheCellsThatTapsHit) {
  ASSERT_NE(game, nullptr);
  ASSERT_TRUE(game->map);
  const int32_t centre = CentreCell();
  EXPECT_TRUE(engine.log().Contains(
      fmt::format("[MINE] opened 95 x 121 cells, {0} at the centre, its E neighbour {1}, distance to cell 0 {2}",
                  centre, centre + 1, game->Distance(centre, 0))));

  // The middle of the 1280 x 720 screen shows the centre cell. Tapping it again after its
  // neighbour gives the same id with status 1, so the line carries the status from before the tap.
  Tap({640, 360});
  Tap(ScreenOfCell(centre + 1));
  Tap({640, 360});
  EXPECT_TRUE(engine.log().Contains(TapLine(centre, 0)));
  EXPECT_TRUE(engine.log().Contains(TapLine(centre + 1, 0)));
  EXPECT_TRUE(engine.log().Contains(TapLine(centre, 1))) << "the first tap walked it";

  // A drag to the left pans the camera right; the middle of the screen then
  // shows another cell.
  UiInput::PointerDown({640, 360});
  UiInput::PointerMove({600, 360});
  UiInput::PointerMove({440, 360});
  UiInput::PointerUp({440, 360});
  engine.Step();
  const int32_t moved = CentreCell();
  EXPECT_NE(moved, centre);
  Tap({640, 360});
  EXPECT_TRUE(engine.log().Contains(TapLine(moved, 0)));

  Run(lua, "MineDemo.FollowMiner()");
  engine.Step(60);
  EXPECT_TRUE(engine.log().ContainsPrefix("[MINE] camera on the miner at cell "));
  // The taps went centre, centre + 1, centre, moved. Read newest first, the latest three are
  // moved, centre and centre + 1, so the repeated tap on the centre is reported as well.
  EXPECT_TRUE(engine.log().Contains(
      fmt::format("[MINE] newest reports: walked {0}; walked {1}; walked {2}; ", moved, centre, centre + 1)));
  // The log is not cleared in this test, so this covers the start-up as well as the input.
  EXPECT_TRUE(engine.log().Texts(engine::LogLevel::Error).empty());
}

}  // namespace
