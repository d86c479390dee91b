/*
 * Turns script calls and pointer events into work on one hex field and one camera. Init has to
 * succeed first, since until then there is no map to look cells up in. A press, its drags and its
 * release share isPressed, isDragged and lastClick: a release without a drag is resolved to a cell
 * id for the script callback, while drags become camera moves. Following and dragging both write
 * the camera's position, so camFollowing decides which of them may. Both clamp to the same four
 * limits.
 */
#include "game/mine/MineGame.h"

#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Mathf.h"
#include "engine/script/ScriptError.h"
#include "engine/script/ScriptVM.h"
#include "game/data/AppDataUtil.h"
#include "game/mine/FractionalHex.h"
#include "game/scripting/Util.h"

#include <fmt/format.h>

#include <cmath>

namespace Mine {
namespace {

constexpr const char* kReportKey = "data";

// Below min gives min, else above max gives max (min wins when they cross).
float Clamp(float v, float min, float max) {
  // A NaN fails both comparisons and comes back unchanged.
  if (v < min) return min;
  if (v > max) return max;
  return v;
}

std::string Id(int32_t id) { return std::to_string(id); }

// Runs a call into the scripts from an engine callback: a script error is
// reported like any other the layer catches, and the frame goes on.
template <class Fn>
void ScriptCallback(const char* where, Fn&& fn) {
  // Only ScriptError is caught; an exception of another type still leaves the engine callback.
  try {
    fn();
  } catch (const engine::script::ScriptError& e) {
    engine::script::ScriptVM::ReportError(fmt::format("MineGame.{0}: {1}", where, e.what()));
  }
}

}  // namespace

void MineGame::Init(engine::GameObject* _map, engine::Transform* _cam, engine::GameObject* _sprite,
                    const std::optional<std::string>& _filePath, float left, float right, float top, float bottom,
                    Function _onclick) {
  // Each failing check overwrites the message before it, so the order of these lines decides what
  // is logged: with both _map and _onclick missing, the log names _onclick. Binding starts only
  // after all checks, so a failed Init leaves an earlier binding as it was.
  const char* error = nullptr;
  if (!_map) error = "_map is null";
  if (!_cam) error = "_cam is null";
  if (!_sprite) error = "_sprite is null";
  if (!_filePath || _filePath->empty()) error = "_filePath is null";
  HexMap* hexMap = _map ? _map->GetComponent<HexMap>() : nullptr;
  if (_map && !hexMap) error = "_map's hexmap is null";
  engine::SpriteRenderer* renderer = _sprite ? _sprite->GetComponent<engine::SpriteRenderer>() : nullptr;
  if (_sprite && !renderer) error = "_sprite's spriterenderer is null";
  if (!_onclick || !_onclick->live()) error = "_onclick is null";
  if (error) {
    engine::Log::Error(error);
    return;
  }

  filePath = *_filePath;
  camLeftLimit = left;
  camRightLimit = right;
  camTopLimit = top;
  camBottomLimit = bottom;
  map = hexMap;
  camTr = _cam;
  cam = _cam->GetComponent<engine::Camera>();
  sprite = renderer;
  onclick = std::move(_onclick);

  // Build has to come before the centring below, which reads the columns and rows it gave the map.
  data = MapData::Build(filePath, *hexMap);
  const float C = static_cast<float>(hexMap->columns);
  // Half the field's extent less half a cell, because positions are measured from the first cell's
  // centre; 100 art pixels make one unit. The extra 0.5 column is the shift of alternate rows. For
  // 121 columns x0 is 60.75 - 0.5 = 60.25 cell widths. Rows lie 0.75 of a height apart and run
  // downwards, so 95 rows span 1 + 1.5 * 47 = 71.5 heights and y0 is -35.25 of them.
  const float x0 = HexNode::sWidth * (C + 0.5f) / 100 * 0.5f - HexNode::sWidth / 200;
  const float y0 = HexNode::sHeight / 200 -
                   (HexNode::sHeight + HexNode::sHeight * 3 * static_cast<float>(hexMap->rows / 2) * 0.5f) / 100 * 0.5f;
  // The centre is turned by the map's own rotation about the origin, so it still falls on the
  // middle of a rotated field.
  const float phi = hexMap->rot * engine::Mathf::Deg2Rad;
  const float x = x0 * std::cos(phi) - y0 * std::sin(phi);
  const float y = x0 * std::sin(phi) + y0 * std::cos(phi);
  engine::Transform* spriteTr = renderer->transform();
  spriteTr->set_localPosition({x, y, spriteTr->localPosition().z});
  _cam->set_localPosition({x, y, _cam->localPosition().z});
}

// An absent map gives the same null as an unknown id, so callers handle both with one check.
HexNode* MineGame::Node(int32_t id) {
  HexMap* m = map.get();
  return m ? m->FindNode(id) : nullptr;
}

const HexNode* MineGame::Node(int32_t id) const {
  const HexMap* m = map.get();
  return m ? m->FindNode(id) : nullptr;
}

bool MineGame::InitNodesStatus(int32_t fresh) {
  HexMap* m = map.get();
  // data is filled only by an Init that passed its checks, while the map reference can be empty
  // later too, so both are tested.
  if (!m || !data) {
    engine::Log::Error("MineGame.InitNodesStatus failed, map is null");
    return false;
  }
  return data->FillNodesStatus(*m, fresh);
}

bool MineGame::SaveNodesStatus() {
  HexMap* m = map.get();
  if (!m || !data) {
    engine::Log::Error("MineGame.SaveNodesStatus failed, map is null");
    return false;
  }
  return data->SaveNodesStatus(*m);
}

void MineGame::SetNodeStatus(int32_t id, int32_t status) {
  HexNode* node = Node(id);
  if (!node) {
    engine::Log::Error(fmt::format("SetNodeStatus error,node isn't exist,id:{0},status:{1}", id, status));
    return;
  }
  node->SetNodeStatus(status);
}

int32_t MineGame::GetNodeStatus(int32_t id) {
  const HexNode* node = Node(id);
  if (!node) {
    engine::Log::Error("GetNodeStatus error,node isn't exist,id:" + Id(id));
    // 0 is also the value of Untapped; only the log tells a missing cell from an untouched one.
    return 0;
  }
  return static_cast<int32_t>(node->status);
}

engine::Vector2 MineGame::GetNodeRowAndCol(int32_t id) {
  const HexNode* node = Node(id);
  if (!node) {
    engine::Log::Error("GetNodeRowAndCol error,node isn't exist,id:" + Id(id));
    return {};
  }
  return {static_cast<float>(node->row), static_cast<float>(node->col)};
}

void MineGame::Refresh() {
  if (HexMap* m = map.get()) m->Refresh();
}

engine::Vector2 MineGame::GetNodePos(int32_t id) {
  const HexNode* node = Node(id);
  if (!node) {
    engine::Log::Error("GetNodePos error,node isn't exist,id:" + Id(id));
    return {};
  }
  return node->LocalPosition();
}

float MineGame::width() const { return static_cast<float>(engine::Screen::width()); }
float MineGame::height() const { return static_cast<float>(engine::Screen::height()); }

// orthographicSize is half the view height in units, so height / 2 / size is pixels per unit, and
// a further 100 gives pixels per art pixel. A height of 1280 with size 3.2 gives 2.
float MineGame::scale() const {
  const engine::Camera* c = cam.get();
  return c ? height() / 200 / c->orthographicSize : 0.0f;
}

// Undoes the view step by step: screen pixels to map pixels, the map's rotation, then pixel to
// fractional cube coordinates, which are rounded to a cell. The id is computed, not looked up, so
// callers must check that the cell exists.
std::optional<int32_t> MineGame::ScreenPointToId(engine::Vector2 screen) const {
  const engine::Transform* camera = camTr.get();
  const HexMap* m = map.get();
  // scale() answers 0 without a camera, so this check also guards the divisions by k below.
  if (!camera || !cam || !m) return std::nullopt;
  const float k = scale();
  const engine::Vector3 c = camera->localPosition();
  constexpr float hh = HexNode::sHeight / 2;
  // turnRot_ starts as NaN, which equals nothing, so the first call fills the cache.
  if (m->rot != turnRot_) {
    // Touches arrive far more often than the map turns.
    const float theta = -m->rot * 0.017453292f;
    turnCos_ = std::cos(theta);
    turnSin_ = std::sin(theta);
    turnRot_ = m->rot;
  }
  // The offset from the screen centre is added to the camera's position in screen pixels, then
  // measured in half cell heights. b grows downwards, as the rows do, hence the flipped y.
  const float a = (c.x * 100 * k + (screen.x - width() / 2)) / hh;
  const float b = ((height() / 2 - screen.y) - c.y * 100 * k) / hh;
  const float a2 = turnCos_ * a + turnSin_ * b;
  const float b2 = turnCos_ * b - turnSin_ * a;
  const float u = a2 / k;
  const float w = b2 / k;
  // Rows are 1.5 half heights apart, so w = 1.5 gives r = 1 and takes 0.5 off q, the sideways
  // shift of one row. s follows from the rule that cube coordinates sum to 0.
  const float r = 2 * w / 3;
  const float q = u / HexNode::sHwRatio - w / 3;
  const float s = -q - r;
  std::optional<Hex> hex = FractionalHex::TryHexRound({q, r, s});
  if (!hex) return std::nullopt;
  return hex->ID();
}

int32_t MineGame::ConvertPosToId(engine::Vector3 pos) {
  std::optional<int32_t> id;
  // Without a camera id stays empty and shares the error path of a point that has no cell.
  if (const engine::Camera* c = cam.get()) {
    engine::Vector3 screen = c->WorldToScreenPoint(pos);
    id = ScreenPointToId({screen.x, screen.y});
  }
  if (!id) {
    engine::Log::Error("ConvertPosToId error,pos:" + pos.ToString());
    return -1;
  }
  return *id;
}

int32_t MineGame::GetNeighour(int32_t id, int32_t dir) {
  HexMap* m = map.get();
  if (!m) {
    engine::Log::Error("GetNeighour is error, map is null");
    return -1;
  }
  const HexNode* n = m->GetNeighbour(id, dir);
  return n ? n->id : -1;
}

int32_t MineGame::IsNeighour(int32_t id1, int32_t id2) {
  // -1 is GetNeighour's answer for no neighbour, never a cell of its own.
  if (id2 == -1) return -1;
  // The lowest matching direction wins. GetNeighour searches from id1, so the answer is the way
  // from id1 to id2.
  for (int32_t dir = 1; dir <= 6; ++dir)
    if (GetNeighour(id1, dir) == id2) return dir;
  return -1;
}

int32_t MineGame::Distance(int32_t id1, int32_t id2) {
  const HexNode* a = Node(id1);
  if (!a) {
    engine::Log::Error("Distance error,node isn't exist,id1:" + Id(id1));
    return 0;
  }
  const HexNode* b = Node(id2);
  if (!b) {
    engine::Log::Error("Distance error,node isn't exist,id2:" + Id(id2));
    return 0;
  }
  return Hex::Distance(a->hex, b->hex);
}

// Reads camTarget and camTr unchecked; callers make sure both are present first.
engine::Vector3 MineGame::FollowGoal() const {
  engine::Vector3 target = camTarget->localPosition();
  return {Clamp(target.x + offsetX, camLeftLimit, camRightLimit),
          Clamp(target.y + offsetY, camBottomLimit, camTopLimit), camTr->localPosition().z};
}

void MineGame::InitCamFollow(engine::Transform* _target, float _offsetX, float _offsetY, float _step) {
  if (!_target) {
    engine::Log::Error("MineGame.InitCamFollow failed, target is null");
    return;
  }
  if (!camTr) {
    engine::Log::Error("MineGame.InitCamFollow failed, camera is null");
    return;
  }
  // The target and offsets must be stored before FollowGoal, which reads them.
  camTarget = _target;
  offsetX = _offsetX;
  offsetY = _offsetY;
  step = _step;
  camTr->set_localPosition(FollowGoal());
}

void MineGame::Update() {
  if (!camFollowing || !camTr) return;
  // A target that was never set is not dead: the follow then stays on and idles until
  // InitCamFollow supplies one.
  if (!camTarget) {
    // A destroyed target can never be reached: the follow ends there, or drags
    // would stay blocked and the scripts would wait for ever.
    if (camTarget.dead()) FinishCamFollow();
    return;
  }
  engine::Transform* camera = camTr.get();
  const engine::Vector3 goal = FollowGoal();
  const engine::Vector3 current = camera->localPosition();
  const engine::Vector3 d = goal - current;
  // Within 0.01 units the camera snaps to the goal, since moving by a fraction of the rest only
  // ever approaches it.
  if (d.x * d.x + d.y * d.y + d.z * d.z <= 0.0001f) {
    camera->set_localPosition(goal);
    FinishCamFollow();
    return;
  }
  // step is the share of the remaining way covered per Update, not a speed. From 1 unit away with
  // step 0.1 the rest shrinks to 0.9, 0.81 and so on, passing 0.01 after 44 updates; a step of 1
  // or more lands at once.
  const float t = engine::Mathf::Clamp01(step);
  camera->set_localPosition(current + d * t);
}

void MineGame::FinishCamFollow() {
  // Cleared before the call, so a handler that starts a new follow keeps it.
  camFollowing = false;
  ScriptCallback("OnFinishCamFollow", [] { LuaFramework::Util::CallMethod("BattlePanel", "OnFinishCamFollow"); });
}

void MineGame::MoveCamera(engine::Vector2 delta) {
  engine::Transform* camera = camTr.get();
  if (!camera || !cam) return;
  const float k = scale();
  const engine::Vector3 c = camera->localPosition();
  // Subtracting makes the map move with the finger. At scale 2 a drag of 50 pixels to the right
  // moves the camera 0.25 units left.
  camera->set_localPosition({Clamp(c.x - delta.x / 100 / k, camLeftLimit, camRightLimit),
                             Clamp(c.y - delta.y / 100 / k, camBottomLimit, camTopLimit), c.z});
}

void MineGame::OnPointerDown(engine::PointerEventData& e) {
  // A second pointer going down during a press is ignored, so it cannot reset the drag.
  if (isPressed) return;
  isDragged = false;
  isPressed = true;
  lastClick = e.position;
}

void MineGame::OnDrag(engine::PointerEventData& e) {
  if (!isPressed) return;
  isDragged = true;
  const engine::Vector2 delta = e.position - lastClick;
  // lastClick moves on even while a follow blocks panning; otherwise the camera would jump by the
  // whole blocked distance once the follow ends.
  lastClick = e.position;
  if (!camFollowing) MoveCamera(delta);
}

void MineGame::OnPointerUp(engine::PointerEventData& e) {
  if (!isPressed) return;
  isPressed = false;
  if (!isDragged) {
    Tap();
    return;
  }
  isDragged = false;
  // Applies the movement since the last OnDrag.
  if (!camFollowing) MoveCamera(e.position - lastClick);
}

void MineGame::Tap() {
  // lastClick still holds the press position here, as no drag has changed it.
  const int32_t id = ScreenPointToId(lastClick).value_or(-1);
  if (!Node(id)) {
    engine::Log::Error("map click error,id:" + Id(id));
    return;
  }
  if (onclick && onclick->live()) ScriptCallback("OnPointerUp", [&] { onclick->Call(id); });
}

std::string MineGame::ReadBattleReport(const std::string& fileName, int32_t limit) {
  const std::string value = AppDataUtil::GetString(fileName, kReportKey);
  if (value.empty() || limit < 0) return {};
  const size_t last = value.rfind('\n');
  // Text without a newline holds no finished line.
  if (last == std::string::npos) return {};
  // Walks back from the final newline (the piece after it is not a line);
  // 64 bits so the largest limit still counts.
  std::string out;
  int64_t remaining = static_cast<int64_t>(limit) + 1;
  size_t lineEnd = last;
  while (remaining-- > 0) {
    // With lineEnd at 0, lineEnd - 1 would wrap round and search the whole text again. For
    // "a\nb\nc\n" and limit 1, the first pass takes c, the second b, giving "c\nb\n".
    size_t start = lineEnd == 0 ? std::string::npos : value.rfind('\n', lineEnd - 1);
    start = start == std::string::npos ? 0 : start + 1;
    out.append(value, start, lineEnd - start);
    out += '\n';
    // The oldest line is out; going on would take start - 1 below zero.
    if (start == 0) break;
    lineEnd = start - 1;
  }
  return out;
}

void MineGame::SaveBattleReport(const std::string& fileName, const std::optional<std::string>& content) {
  if (!content) {
    engine::Log::Error("MineGame.SaveBattleReport failed, content is null");
    return;
  }
  // The whole log is read, extended and stored again. The closing newline is what ReadBattleReport
  // counts, so content with newlines inside reads back as several lines, and empty content adds an
  // empty one.
  AppDataUtil::SetString(fileName, kReportKey, AppDataUtil::GetString(fileName, kReportKey) + *content + "\n");
  AppDataUtil::SaveData(fileName, true);
}

}  // namespace Mine
