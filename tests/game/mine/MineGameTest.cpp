// The mine controller on a scene as the mine screen lays it out: a pointer
// receiver covering the screen, the map, an orthographic camera and the
// background sprite. Input is injected as pointer events and frames are
// stepped; the scripts are real Lua in the script manager's VM.

#include "game/mine/MineGame.h"

#include "engine/core/GameObject.h"
#include "engine/core/SceneLoader.h"
#include "engine/ui/UiInput.h"
#include "game/data/AppDataUtil.h"
#include "tests/game/scripting/ScriptingFixture.h"

#include <algorithm>
#include <cmath>
#include <limits>

using engine::GameObject;
using engine::LogLevel;
using engine::UiInput;
using engine::Vector2;
using engine::Vector3;
using engine::script::ScriptValue;
using Mine::MineGame;

namespace {

// The receiver's image has zero alpha and is stretched over the whole canvas, so a pointer event
// anywhere on the screen reaches MineGame while nothing of it shows. With an orthographic size of
// 3.6 the camera shows 7.2 world units over 720 pixels, so 100 pixels are one unit in the tests
// below. Plain has no components, which is what the missing-component cases of Init need.
constexpr const char* kScene = R"([
  {"name": "Canvas", "transform": {"type": "RectTransform"}, "components": [{"type": "Canvas"}], "children": [
    {"name": "Receiver",
     "transform": {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
     "components": [{"type": "CanvasMesh"}, {"type": "Image", "color": [1, 1, 1, 0]}, {"type": "MineGame"}]}]},
  {"name": "EventSystem", "components": [{"type": "EventSystem"}]},
  {"name": "Mine", "children": [
    {"name": "Map", "components": [{"type": "HexMap", "rot": 85}]},
    {"name": "Camera", "transform": {"type": "Transform", "localPosition": [0, 0, -10]},
     "components": [{"type": "Camera", "orthographic": true, "orthographicSize": 3.6}]},
    {"name": "Bg", "transform": {"type": "Transform", "localPosition": [0, 0, 5]},
     "components": [{"type": "SpriteRenderer"}]},
    {"name": "Target"},
    {"name": "Plain"}]}
])";

// OnClick and BattlePanel.OnFinishCamFollow only record their calls in globals, which Clicks() and
// Finished() read back. Setup hands OnClick over as a function value, so a script that redefines
// OnClick later must run Setup again to have the new one bound.
constexpr const char* kScripts = R"(
clicks = {}
function OnClick(id) clicks[#clicks + 1] = id end
BattlePanel = {finished = 0}
function BattlePanel.OnFinishCamFollow() BattlePanel.finished = BattlePanel.finished + 1 end
function Mine() return GameObject.Find('Canvas/Receiver'):GetComponent('MineGame') end
function Setup(left, right, top, bottom)
  Mine():Init(GameObject.Find('Mine/Map'), GameObject.Find('Mine/Camera').transform, GameObject.Find('Mine/Bg'),
              'mine/status', left, right, top, bottom, OnClick)
end
function Main() end
)";

// The centre of the 95 x 121 field turned by 85 degrees.
Vector2 FieldCentre() {
  // Before the turn, odd rows sit half a cell (0.19) to the right and rows are 0.48 apart, going
  // down. The last centre in x is 120 * 0.38 + 0.19 = 45.79 and in y it is 94 * -0.48 = -45.12;
  // half of each gives 22.895 and -22.56. Turned, the centre lies near (24.5, 20.8).
  const double x0 = 22.895, y0 = -22.56, phi = 85 * 3.14159265358979 / 180;
  return {static_cast<float>(x0 * std::cos(phi) - y0 * std::sin(phi)),
          static_cast<float>(x0 * std::sin(phi) + y0 * std::cos(phi))};
}

class MineGameTest : public testing_support::ScriptingFixture {
 protected:
  MineGameTest() {
    // The stored data outlives a single test, so it is dropped both here and in the destructor;
    // otherwise statuses or reports of one test would show up in the next.
    AppDataUtil::ForgetAll();
    engine::SceneLoader::Build(nlohmann::json::parse(kScene), nullptr, nullptr);
    // Main.lua has to exist before the manager starts, because InitStart runs it and the globals
    // Setup, clicks and BattlePanel come from it.
    WriteScript("Main.lua", kScripts);
    lua = AddLuaManager();
    lua->InitStart();
    game = GameObject::Find("Canvas/Receiver")->GetComponent<MineGame>();
    camera = GameObject::Find("Mine/Camera")->transform();
    engine.Step();
    // The tests compare the complete list of error lines, so whatever start-up logged is removed
    // first.
    engine.log().Clear();
  }
  ~MineGameTest() override { AppDataUtil::ForgetAll(); }

  // Binds the controller from the scripts with wide limits unless given.
  void Setup(float left = -1000, float right = 1000, float top = 1000, float bottom = -1000) {
    Run(lua, "Setup(" + std::to_string(left) + "," + std::to_string(right) + "," + std::to_string(top) + "," +
                 std::to_string(bottom) + ")");
  }
  // unpack turns the table into separate results, so the vector has one value per click in call
  // order and is empty when there was none.
  std::vector<ScriptValue> Clicks() { return Run(lua, "return unpack(clicks)"); }
  double Finished() { return *Run(lua, "return BattlePanel.finished").at(0).AsNumber(); }
  // Where the engine's camera shows the centre of a cell on the screen.
  Vector2 ScreenOfCell(int32_t id) const {
    const Mine::HexMap* map = game->map.get();
    Vector3 world = map->chunk()->transform()->TransformPoint(Vector3(map->FindNode(id)->LocalPosition()));
    Vector3 s = game->cam->WorldToScreenPoint(world);
    return {s.x, s.y};
  }
  // Press and release land in the same frame with no move between them, and the step lets the
  // controller handle them before the caller looks at the results.
  void Tap(Vector2 at) {
    UiInput::PointerDown(at);
    UiInput::PointerUp(at);
    engine.Step();
  }
  // The release happens at the last point of the path, so the path must not be empty.
  void Drag(Vector2 from, std::vector<Vector2> path) {
    UiInput::PointerDown(from);
    for (Vector2 p : path) UiInput::PointerMove(p);
    UiInput::PointerUp(path.back());
    engine.Step();
  }
  // Wraps the Lua function for tests that call Init from C++ and so pass no script argument.
  std::shared_ptr<engine::script::ScriptFunction> OnClick() {
    return std::make_shared<engine::script::ScriptFunction>(lua->GetFunction("OnClick"));
  }

  LuaFramework::LuaManager* lua;
  MineGame* game;
  engine::Transform* camera;
};

// x and y allow for float rounding in the turned field; z is held tighter, since neither panning
// nor following may change an object's depth.
void ExpectAt(engine::Transform* t, Vector3 want) {
  Vector3 p = t->localPosition();
  EXPECT_NEAR(p.x, want.x, 1e-4);
  EXPECT_NEAR(p.y, want.y, 1e-4);
  EXPECT_NEAR(p.z, want.z, 1e-6);
}

// Init runs through its checks without stopping at the first failure and reports one line, that of
// the last check that failed. With map and sprite both null the line names the sprite, and with
// everything missing it names onclick. A failed Init must leave the controller unbound, the map
// without a chunk and the camera where it was.
TEST_F(MineGameTest, InitLogsTheLastFailingCheckAndBindsNothing) {
  GameObject* map = GameObject::Find("Mine/Map");
  GameObject* bg = GameObject::Find("Mine/Bg");
  GameObject* plain = GameObject::Find("Mine/Plain");
  const std::optional<std::string> path = "mine/status";
  struct Case {
    const char* name;
    GameObject* map;
    engine::Transform* cam;
    GameObject* sprite;
    std::optional<std::string> path;
    bool onclick;
    const char* message;
  } cases[] = {
      {"map", nullptr, camera, bg, path, true, "_map is null"},
      {"cam", map, nullptr, bg, path, true, "_cam is null"},
      {"sprite", map, camera, nullptr, path, true, "_sprite is null"},
      {"no path", map, camera, bg, std::nullopt, true, "_filePath is null"},
      {"empty path", map, camera, bg, "", true, "_filePath is null"},
      {"no hexmap", plain, camera, bg, path, true, "_map's hexmap is null"},
      {"no sprite renderer", map, camera, plain, path, true, "_sprite's spriterenderer is null"},
      {"onclick", map, camera, bg, path, false, "_onclick is null"},
      {"map and sprite", nullptr, camera, nullptr, path, true, "_sprite is null"},
      {"everything", nullptr, nullptr, nullptr, std::nullopt, false, "_onclick is null"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    engine.log().Clear();
    game->Init(c.map, c.cam, c.sprite, c.path, -1, 1, 1, -1, c.onclick ? OnClick() : nullptr);
    EXPECT_EQ(Lines(LogLevel::Error), std::vector<std::string>{c.message});
    EXPECT_FALSE(game->map);
    EXPECT_FALSE(game->onclick);
    EXPECT_EQ(map->transform()->childCount(), 0) << "nothing built";
    ExpectAt(camera, {0, 0, -10});
  }
}

TEST_F(MineGameTest, InitBuildsTheFieldAndCentresCameraAndBackgroundOnIt) {
  Setup(-5, 5, 6, -6);
  ASSERT_TRUE(game->map);
  // 95 rows of 121 cells make 11495 nodes.
  EXPECT_EQ(game->map->Nodes().size(), 11495u);
  EXPECT_EQ(game->filePath, "mine/status");
  EXPECT_EQ(game->camLeftLimit, -5);
  EXPECT_EQ(game->camTopLimit, 6);
  EXPECT_EQ(game->camBottomLimit, -6);
  Vector2 c = FieldCentre();
  // The centre near (24.5, 20.8) lies outside the limits of -5 to 5 and -6 to 6 given above, so
  // this also shows that Init places the camera without applying them. Only x and y are set;
  // camera and background keep their depths of -10 and 5.
  ExpectAt(camera, {c.x, c.y, -10});
  ExpectAt(GameObject::Find("Mine/Bg")->transform(), {c.x, c.y, 5});
  // 720 / 200 is 3.6, and divided by the orthographic size of 3.6 that gives 1.
  EXPECT_FLOAT_EQ(game->scale(), 1.0f) << "720 / 200 / 3.6";
  EXPECT_EQ(game->width(), 1280);
  EXPECT_TRUE(Lines(LogLevel::Error).empty());
}

TEST_F(MineGameTest, ATapCallsOnclickOnceWithTheCellUnderThePointer) {
  Setup();
  // The cell at the middle of the screen and cells around it, wherever the
  // engine's camera shows their centres, and points off their centres.
  const int32_t middle = game->ConvertPosToId(game->cam->transform()->position() + Vector3(0, 0, 10));
  ASSERT_NE(game->map->FindNode(middle), nullptr);
  std::vector<int32_t> ids = {middle};
  for (int dir = 1; dir <= 6; ++dir) ids.push_back(game->GetNeighour(middle, dir));
  ids.push_back(middle + 3);
  // Two rows up and two ids back: 0.96 up and 1.14 to the left before the turn, about 1.5 units
  // away and still well inside the 3.6 units between the middle and the upper or lower screen
  // edge.
  ids.push_back(middle - 2002);
  std::vector<ScriptValue> expected;
  for (int32_t id : ids) {
    SCOPED_TRACE(id);
    Vector2 at = ScreenOfCell(id);
    // A point off the screen would make the tap fail for a reason that has nothing to do with the
    // cell arithmetic, so that is ruled out first.
    ASSERT_TRUE(at.x > 0 && at.x < 1280 && at.y > 0 && at.y < 720);
    Tap(at);
    expected.emplace_back(id);
    // 0.15 world units is 15 screen pixels here, inside the cell whichever way.
    Tap(at + Vector2(15, 0));
    expected.emplace_back(id);
    // The offset is about 14 pixels long, or 0.14 units, less than the 0.19 from a centre to the
    // edge shared with the next cell in the row.
    Tap(at + Vector2(-9, -11));
    expected.emplace_back(id);
  }
  EXPECT_EQ(Clicks(), expected);
  EXPECT_TRUE(Lines(LogLevel::Error).empty());
  EXPECT_FALSE(game->isPressed);
}

TEST_F(MineGameTest, ConvertPosToIdAgreesWithTheCellCentresTheChunkDraws) {
  Setup();
  const Mine::HexMap& map = *game->map;
  // Ids are row * 1000 + column, less one for every two rows. So 1000 starts row 1, 1999 starts
  // row 2, 47030 is row 47, column 53, and 94073 is row 94, column 120, the last cell of the
  // field.
  for (int32_t id : {0, 1, 1000, 1999, 47000 + 30, 73 + 94000}) {
    SCOPED_TRACE(id);
    Vector3 world = map.chunk()->transform()->TransformPoint(Vector3(map.FindNode(id)->LocalPosition()));
    EXPECT_EQ(game->ConvertPosToId(world), id);
    // The same point goes through the script binding. to_string keeps six decimals, far finer than
    // the distance between cells, so the rounding cannot change the id.
    EXPECT_EQ(Run(lua, "return Mine():ConvertPosToId(Vector3.New(" + std::to_string(world.x) + "," +
                           std::to_string(world.y) + ",0))"),
              std::vector<ScriptValue>{id});
  }
}

TEST_F(MineGameTest, APointBeyondAnyCellGivesMinusOneWithALogLine) {
  Setup();
  const float inf = std::numeric_limits<float>::infinity();
  EXPECT_EQ(game->ConvertPosToId({inf, 0, 0}), -1);
  // A finite coordinate can fail too: 4e9 divided by a cell width of 0.38 is about 1e10, beyond
  // the int32 range of ids. The value is exact as a float, which is why the log line shows it
  // without rounding.
  EXPECT_EQ(game->ConvertPosToId({0, 4e9f, 0}), -1);
  EXPECT_EQ(Lines(LogLevel::Error), (std::vector<std::string>{"ConvertPosToId error,pos:(inf, 0.00, 0.00)",
                                                              "ConvertPosToId error,pos:(0.00, 4000000000.00, 0.00)"}));
}

TEST_F(MineGameTest, ATapOutsideTheFieldIsLoggedAndOnclickIsNotCalled) {
  Setup();
  camera->set_localPosition({-30, 10, -10});  // left of and above the field
  Tap({640, 360});
  EXPECT_TRUE(Clicks().empty());
  auto errors = Lines(LogLevel::Error);
  // Exactly one line is expected: the position does convert to a number, so ConvertPosToId logs
  // nothing, and only the lookup of that id in the map fails.
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0].rfind("map click error,id:", 0), 0u) << errors[0];
  // The prefix checked above is 19 characters long, so the id starts at index 19.
  int32_t id = std::stoi(errors[0].substr(19));
  EXPECT_EQ(game->map->FindNode(id), nullptr);
}

// While one pointer is down, the press of another must not replace lastClick, and the release of
// that other pointer must not produce a second click. Only the cell under the first pointer is
// reported.
TEST_F(MineGameTest, ASecondPointerDownWhilePressedIsIgnored) {
  Setup();
  const int32_t middle = game->ConvertPosToId(game->cam->transform()->position() + Vector3(0, 0, 10));
  Vector2 a = ScreenOfCell(middle), b = ScreenOfCell(middle + 1);
  UiInput::PointerDown(a, 0);
  UiInput::PointerDown(b, 1);
  engine.Step();
  EXPECT_EQ(game->lastClick, a);
  UiInput::PointerUp(a, 0);
  UiInput::PointerUp(b, 1);
  engine.Step();
  EXPECT_EQ(Clicks(), std::vector<ScriptValue>{middle});
}

TEST_F(MineGameTest, DraggingPansTheCameraAgainstThePointerAndIsNoTap) {
  Setup();
  const Vector3 start = camera->localPosition();
  UiInput::PointerDown({640, 360});
  UiInput::PointerMove({670, 340});
  engine.Step();
  EXPECT_TRUE(game->isDragged);
  EXPECT_EQ(game->lastClick, Vector2(670, 340));
  // The pointer moved by (30, -20) pixels, which is (0.3, -0.2) units. The camera goes the other
  // way, so the map appears to stick to the pointer.
  ExpectAt(camera, {start.x - 0.3f, start.y + 0.2f, -10});
  UiInput::PointerMove({700, 340});
  UiInput::PointerUp({720, 350});
  engine.Step();
  // Measured from the press, the pointer ended (80, -10) pixels away, hence -0.8 and +0.1. The
  // last (20, 10) of that come from the release, so movement up to the release position counts as
  // well.
  ExpectAt(camera, {start.x - 0.8f, start.y + 0.1f, -10});
  EXPECT_FALSE(game->isDragged);
  EXPECT_FALSE(game->isPressed);
  EXPECT_TRUE(Clicks().empty());
  // A movement below the event system's drag threshold is still a tap.
  const int32_t middle = game->ConvertPosToId(game->cam->transform()->position() + Vector3(0, 0, 10));
  Vector2 at = ScreenOfCell(middle);
  Drag(at, {at + Vector2(3, 3)});
  EXPECT_EQ(Clicks(), std::vector<ScriptValue>{middle});
}

// Each drag covers 2000 pixels, or 20 units, far past limits that lie 1 to 4 units from the
// centre. The limits differ on all four sides, so a mix-up of two of them, or of the arguments of
// Init, shows up as a wrong position.
TEST_F(MineGameTest, DragsStopAtTheCameraLimits) {
  const Vector2 c = FieldCentre();
  Setup(c.x - 1, c.x + 2, c.y + 3, c.y - 4);
  struct Case {
    Vector2 to;
    float x, y;
  } cases[] = {
      {{640 + 2000, 360}, c.x - 1, c.y},  // pointer right: camera left, to the left limit
      {{640 - 2000, 360}, c.x + 2, c.y},
      {{640, 360 + 2000}, c.x, c.y - 4},  // pointer up: camera down, to the bottom limit
      {{640, 360 - 2000}, c.x, c.y + 3},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << k.to.x << "," << k.to.y);
    // Each case starts from the centre again; otherwise the limit reached by the previous drag
    // would shift the expected position.
    camera->set_localPosition({c.x, c.y, -10});
    Drag({640, 360}, {k.to});
    ExpectAt(camera, {k.x, k.y, -10});
  }
}

// A frame first compares the distance with 0.01 and only then moves the camera. The eighth step
// brings it within the range, but the follow ends on the ninth frame, which puts the camera
// exactly on the goal and calls the script.
TEST_F(MineGameTest, FollowingEndsOnTheFirstFrameWithinOneHundredthAndCallsTheScriptsOnce) {
  Setup();
  engine::Transform* target = GameObject::Find("Mine/Target")->transform();
  target->set_localPosition({10, -10, 0});
  Run(lua, "Mine():InitCamFollow(GameObject.Find('Mine/Target').transform, 0.5, -0.5, 0.5)");
  // InitCamFollow places the camera at target plus offset at once: 10 + 0.5 and -10 - 0.5. The
  // target's z is not taken over.
  ExpectAt(camera, {10.5f, -10.5f, -10});
  EXPECT_FALSE(game->camFollowing) << "InitCamFollow does not start following";
  target->set_localPosition({12, -10, 0});
  engine.Step(3);
  ExpectAt(camera, {10.5f, -10.5f, -10});

  Run(lua, "Mine():StartCamFollow()");
  // 2 away, halved each frame: 0.0156 after seven frames, 0.0078 after eight.
  engine.Step(8);
  EXPECT_TRUE(game->camFollowing);
  EXPECT_EQ(Finished(), 0);
  EXPECT_NEAR(camera->localPosition().x, 12.5 - 2.0 / 256, 1e-4);
  engine.Step();
  EXPECT_FALSE(game->camFollowing);
  // An exact comparison, because the last frame sets the goal itself instead of taking one more
  // half step.
  EXPECT_EQ(camera->localPosition(), Vector3(12.5f, -10.5f, -10));
  EXPECT_EQ(Finished(), 1);
  engine.Step(5);
  EXPECT_EQ(Finished(), 1);
}

TEST_F(MineGameTest, FollowStepsAreClampedAndTheGoalStaysWithinTheLimits) {
  Setup(-20, 20, 20, -20);
  engine::Transform* target = GameObject::Find("Mine/Target")->transform();
  target->set_localPosition({0, 0, 0});
  game->InitCamFollow(target, 0, 0, 7);  // above 1: a one-frame jump
  target->set_localPosition({50, -3, 0});
  game->StartCamFollow();
  engine.Step();
  // A factor of 7 acts as 1, so one frame covers the whole way. The goal's x of 50 is cut to the
  // right limit of 20, while -3 is within the limits and stays.
  ExpectAt(camera, {20, -3, -10});
  EXPECT_EQ(Finished(), 0);
  // Arrival is noticed on the frame after the jump. It is measured against the limited goal;
  // against x = 50 the follow could not end.
  engine.Step();
  EXPECT_EQ(Finished(), 1);

  game->InitCamFollow(target, 0, 0, 0);  // 0: never moves
  target->set_localPosition({1, 1, 0});
  game->StartCamFollow();
  engine.Step(30);
  ExpectAt(camera, {20, -3, -10});
  EXPECT_TRUE(game->camFollowing);
  // The goal now equals the camera's position. The distance is checked before the step, so the
  // follow ends even with a factor of 0. Finished() counts over the whole test, hence 2.
  target->set_localPosition({20, -3, 0});  // unless already there
  engine.Step();
  EXPECT_EQ(Finished(), 2);
}

TEST_F(MineGameTest, WhileFollowingDragsMoveNoCameraButTapsStillWork) {
  Setup();
  engine::Transform* target = GameObject::Find("Mine/Target")->transform();
  const Vector3 start = camera->localPosition();
  target->set_localPosition(start);
  // With a factor of 0 and a target 5 units away the follow stays active and leaves the camera
  // still, so any movement seen here would have to come from the drag.
  game->InitCamFollow(target, 0, 0, 0);
  target->set_localPosition(start + Vector3(5, 0, 0));
  game->StartCamFollow();
  UiInput::PointerDown({640, 360});
  UiInput::PointerMove({700, 300});
  engine.Step();
  EXPECT_TRUE(game->isDragged);
  // The pointer's state goes on being tracked during a follow; only the panning is held back.
  EXPECT_EQ(game->lastClick, Vector2(700, 300));
  ExpectAt(camera, start);
  UiInput::PointerUp({760, 300});
  engine.Step();
  ExpectAt(camera, start);
  const int32_t middle = game->ConvertPosToId(start + Vector3(0, 0, 10));
  Tap(ScreenOfCell(middle));
  EXPECT_EQ(Clicks(), std::vector<ScriptValue>{middle});
}

TEST_F(MineGameTest, ADestroyedTargetEndsTheFollowOnceAndInitWithoutOneIsRefused) {
  Setup();
  GameObject* target = GameObject::Create("Gone", GameObject::Find("Mine")->transform());
  // Since the follow cannot arrive, only the destruction of the target can end it. The script must
  // hear of that end just once, although three more frames run.
  game->InitCamFollow(target->transform(), 0, 0, 0);  // 0: never arrives by itself
  target->transform()->set_localPosition({3, 3, 0});
  game->StartCamFollow();
  engine.Step(2);
  EXPECT_TRUE(game->camFollowing);
  engine::Object::DestroyImmediate(target);
  engine.Step(3);
  EXPECT_FALSE(game->camFollowing);
  EXPECT_EQ(Finished(), 1);
  // Drags move the camera again.
  const Vector3 before = camera->localPosition();
  // 100 pixels to the left move the camera one unit to the right, unless a follow is still holding
  // it.
  Drag({640, 360}, {{540, 360}});
  EXPECT_GT(camera->localPosition().x, before.x);
  game->InitCamFollow(nullptr, 0, 0, 1);
  EXPECT_EQ(Lines(LogLevel::Error), std::vector<std::string>{"MineGame.InitCamFollow failed, target is null"});
}

TEST_F(MineGameTest, ScriptErrorsInTheCallbacksAreReportedAndTheFramesGoOn) {
  Setup();
  Run(lua,
      "function OnClick(id) error('bad click') end "
      "function BattlePanel.OnFinishCamFollow() error('bad follow') end");
  // The first Setup bound the old OnClick value, so the failing one has to be passed in again.
  Setup();
  const int32_t middle = game->ConvertPosToId(game->cam->transform()->position() + Vector3(0, 0, 10));
  Tap(ScreenOfCell(middle));
  engine::Transform* target = GameObject::Find("Mine/Target")->transform();
  // Starting on the goal makes the follow end on its first frame.
  target->set_localPosition(camera->localPosition());
  game->InitCamFollow(target, 0, 0, 1);
  game->StartCamFollow();
  engine.Step();
  auto errors = Lines(LogLevel::Error);
  ASSERT_EQ(errors.size(), 2u);
  EXPECT_EQ(errors[0].rfind("MineGame.OnPointerUp: chunk:1: bad click", 0), 0u) << errors[0];
  EXPECT_EQ(errors[1].rfind("MineGame.OnFinishCamFollow: chunk:1: bad follow", 0), 0u) << errors[1];
  // An error in the callback must not leave the follow active, or it would be called again on the
  // next frame.
  EXPECT_FALSE(game->camFollowing);
}

TEST_F(MineGameTest, CellQueriesFromScriptsAnswerOrLogTheirLineAndFallBack) {
  // No Setup yet: without a map the query logs a line and returns -1.
  EXPECT_EQ(Run(lua, "return Mine():GetNeighour(0, 1)"), std::vector<ScriptValue>{-1});
  EXPECT_EQ(Lines(LogLevel::Error), std::vector<std::string>{"GetNeighour is error, map is null"});
  Setup();
  engine.log().Clear();
  auto results = Run(lua, R"(
    local m = Mine()
    m:SetNodeStatus(1999, 2)
    local rc = m:GetNodeRowAndCol(1999)
    local pos = m:GetNodePos(1000)
    return m:GetNodeStatus(1999), rc.x, rc.y, pos.x, pos.y, m:GetNeighour(0, 1), m:GetNeighour(0, 4),
           m:IsNeighour(2005, 1006), m:IsNeighour(2005, 2007), m:IsNeighour(0, -1), m:Distance(0, 1999))");
  ASSERT_EQ(results.size(), 11u);
  EXPECT_EQ(results[0], ScriptValue(2));
  EXPECT_EQ(results[1], ScriptValue(2));
  EXPECT_EQ(results[2], ScriptValue(0));
  EXPECT_NEAR(*results[3].AsNumber(), 0.19, 1e-6);
  EXPECT_NEAR(*results[4].AsNumber(), -0.48, 1e-6);
  // In order: the neighbour of cell 0 in direction 1 is 1, and direction 4 leads off the field.
  // 1006 is neighbour 2 of 2005 (id - 999), while 2007 is two cells away. -1 is the mark for no
  // cell and must not match the missing neighbour of cell 0. From 0 to 1999 it is two rows, so two
  // steps.
  EXPECT_EQ(std::vector<ScriptValue>(results.begin() + 5, results.end()),
            (std::vector<ScriptValue>{1, -1, 2, -1, -1, 2}));
  EXPECT_TRUE(Lines(LogLevel::Error).empty());

  auto misses = Run(lua, R"(
    local m = Mine()
    m:SetNodeStatus(-7, 1)
    local rc = m:GetNodeRowAndCol(121)
    local pos = m:GetNodePos(-1)
    return m:GetNodeStatus(998), rc.x, rc.y, pos.x, pos.y, m:Distance(-1, -2), m:Distance(0, 95000),
           m:GetNeighour(5000000, 3))");
  // These ids lie just outside the field: row 0 ends at 120, row 1 starts at 1000 and there is no
  // row 95. Lookups return zeros and log a line each; Distance names the first id that is missing.
  // GetNeighour returns -1 for an unknown cell without logging.
  EXPECT_EQ(misses, (std::vector<ScriptValue>{0, 0, 0, 0, 0, 0, 0, -1}));
  EXPECT_EQ(Lines(LogLevel::Error), (std::vector<std::string>{
                                        "SetNodeStatus error,node isn't exist,id:-7,status:1",
                                        "GetNodeRowAndCol error,node isn't exist,id:121",
                                        "GetNodePos error,node isn't exist,id:-1",
                                        "GetNodeStatus error,node isn't exist,id:998",
                                        "Distance error,node isn't exist,id1:-1",
                                        "Distance error,node isn't exist,id2:95000",
                                    }));
  // A direction outside 1 to 6 is an error in the calling script, so it is raised there instead of
  // falling back to -1.
  EXPECT_THROW(Run(lua, "return Mine():GetNeighour(0, 7)"), engine::script::ScriptError);
}

TEST_F(MineGameTest, BeforeInitEveryOperationLogsAndFallsBackAndTapsHitNothing) {
  auto results = Run(lua, R"(
    local m = Mine()
    m:InitNodesStatus(1)
    m:SaveNodesStatus()
    m:Refresh()
    m:SetNodeStatus(0, 1)
    m:InitCamFollow(GameObject.Find('Mine/Target').transform, 0, 0, 1)
    local pos = m:GetNodePos(0)
    return m:GetNodeStatus(0), pos.x, m:Distance(0, 1), m:IsNeighour(0, 1), m:ConvertPosToId(Vector3.New(0, 0, 0)))");
  EXPECT_EQ(results, (std::vector<ScriptValue>{0, 0, 0, -1, -1}));
  Tap({640, 360});
  EXPECT_TRUE(Clicks().empty());
  auto errors = Lines(LogLevel::Error);
  // IsNeighour may log this line once for each direction it tries. Their number is not part of the
  // contract, so they are all taken out before comparing.
  errors.erase(std::remove(errors.begin(), errors.end(), "GetNeighour is error, map is null"), errors.end());
  // Refresh leaves no line. The tap adds only its own line with id -1 and no second ConvertPosToId
  // line, since there is no camera to turn the pointer into a position.
  EXPECT_EQ(errors, (std::vector<std::string>{
                        "MineGame.InitNodesStatus failed, map is null",
                        "MineGame.SaveNodesStatus failed, map is null",
                        "SetNodeStatus error,node isn't exist,id:0,status:1",
                        "MineGame.InitCamFollow failed, camera is null",
                        "GetNodePos error,node isn't exist,id:0",
                        "GetNodeStatus error,node isn't exist,id:0",
                        "Distance error,node isn't exist,id1:0",
                        "ConvertPosToId error,pos:(0.00, 0.00, 0.00)",
                        "map click error,id:-1",
                    }));
}

TEST_F(MineGameTest, StatusesGoThroughTheStoreAndShowAfterRefresh) {
  Setup();
  AppDataUtil::SetString("mine/status", "data", R"({"-1":5,"3":1})");
  auto r = Run(lua, R"(
    local m = Mine()
    m:InitNodesStatus(5)
    local before = m:GetNodeStatus(3)
    m:SetNodeStatus(4, 1)
    m:SaveNodesStatus()
    return before, AppDataUtil.GetString('mine/status', 'data'))");
  // Saving writes only the cells that have a status, here 3 and 4, next to the entry under -1, and
  // not all 11495.
  EXPECT_EQ(r, (std::vector<ScriptValue>{1, R"({"-1":5,"3":1,"4":1})"}));
  const auto& uv = game->map->chunk()->mesh()->uv();
  // Each cell has four vertices and cell 3 is the fourth of row 0, so its corners start at index
  // 12. The status is already 1 in the node, but the mesh changes only with Refresh.
  EXPECT_EQ(uv[3 * 4], Vector2(0, 0.5f)) << "not redrawn yet";
  Run(lua, "Mine():Refresh()");
  EXPECT_EQ(game->map->chunk()->mesh()->uv()[3 * 4], Vector2(0.5f, 0));

  // Unreadable stored data reaches the script as false, and stays as it was.
  AppDataUtil::SetString("mine/status", "data", "[3]");
  EXPECT_EQ(Run(lua, "local m = Mine(); return m:InitNodesStatus(5), m:SaveNodesStatus(), m:GetNodeStatus(4)"),
            (std::vector<ScriptValue>{false, false, 1}));
  EXPECT_EQ(AppDataUtil::GetString("mine/status", "data"), "[3]");
}

// Reports need only the store, so the test runs without Setup.
TEST_F(MineGameTest, BattleReportsAreAppendedLinesReadNewestFirst) {
  Run(lua, "for _, line in ipairs({'a', 'b', 'c'}) do Mine():SaveBattleReport('reports', line) end");
  EXPECT_FALSE(AppDataUtil::IsLoaded("reports")) << "saved with release";
  EXPECT_EQ(AppDataUtil::GetString("reports", "data"), "a\nb\nc\n");
  struct Case {
    int32_t limit;
    const char* lines;
  } cases[] = {
      {0, "c\n"}, {1, "c\nb\n"}, {2, "c\nb\na\n"}, {5, "c\nb\na\n"}, {2147483647, "c\nb\na\n"}, {-1, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.limit);
    EXPECT_EQ(Run(lua, "return Mine():ReadBattleReport('reports', " + std::to_string(c.limit) + ")"),
              std::vector<ScriptValue>{c.lines});
  }
  struct Stored {
    const char* value;
    int32_t limit;
    const char* lines;
  } stored[] = {
      {"", 3, ""},
      {"no newline", 3, ""},
      {"a\nb\npartial", 5, "b\na\n"},  // the piece after the last newline is not a line
      {"\n\nx\n", 5, "x\n\n\n"},       // empty lines count
  };
  for (const Stored& s : stored) {
    SCOPED_TRACE(s.value);
    AppDataUtil::SetString("other", "data", s.value);
    EXPECT_EQ(game->ReadBattleReport("other", s.limit), s.lines);
  }
  // nil is refused with a log line, and the stored text does not gain an empty line.
  Run(lua, "Mine():SaveBattleReport('reports', nil)");
  EXPECT_EQ(AppDataUtil::GetString("reports", "data"), "a\nb\nc\n");
  EXPECT_EQ(Lines(LogLevel::Error), std::vector<std::string>{"MineGame.SaveBattleReport failed, content is null"});
}

}  // namespace
