#pragma once
// MineGame: the mine screen's controller, the component its scripts talk to.
// Bound by Init to the map object (its HexMap), the camera and the background
// sprite, which share one parent space with the map at the origin; the camera
// is orthographic and looks along z. It builds the field and centres camera
// and background on it, answers the scripts' questions about cells, turns a
// tap on its object (a pointer receiver covering the screen) into a call of
// the scripts' onclick, pans the camera on drags within the limits, follows a
// target smoothly (calling BattlePanel.OnFinishCamFollow on arrival, or when
// the target is destroyed) and keeps the battle report log in the local data
// store.
//
// Script-facing operations never throw for bad ids or arguments: they log
// their fixed line and return the fallback. Main thread only.

#include "engine/core/Component.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeName.h"
#include "engine/core/Vector.h"
#include "engine/render/Camera.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/script/ScriptFunction.h"
#include "engine/ui/EventHandlers.h"
#include "game/mine/HexMap.h"
#include "game/mine/MapData.h"

#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <string>

namespace Mine {

class MineGame final : public engine::Behaviour,
                       public engine::PointerDownHandler,
                       public engine::PointerUpHandler,
                       public engine::DragHandler {
  ENGINE_TYPE(MineGame)

 public:
  using Function = std::shared_ptr<engine::script::ScriptFunction>;

  // Checks the arguments (logging the message of the last failing check and
  // binding nothing), then binds them, builds the 95 x 121 field and centres
  // the camera and the background on it. Statuses are not loaded here.
  void Init(engine::GameObject* _map, engine::Transform* _cam, engine::GameObject* _sprite,
            const std::optional<std::string>& _filePath, float left, float right, float top, float bottom,
            Function _onclick);

  // Load and save the statuses (MapData); false when there is no map or the
  // stored data is unreadable (logged; nothing written).
  bool InitNodesStatus(int32_t fresh);
  bool SaveNodesStatus();
  // Sets a cell's status without redrawing (scripts call Refresh).
  void SetNodeStatus(int32_t id, int32_t status);
  // Fallback 0.
  int32_t GetNodeStatus(int32_t id);
  // (row, col); fallback (0, 0).
  engine::Vector2 GetNodeRowAndCol(int32_t id);
  void Refresh();
  // The cell centre in map-local units; fallback (0, 0).
  engine::Vector2 GetNodePos(int32_t id);
  // The id of the cell under the camera's projection of the world point pos,
  // whether or not that cell exists; -1 (logged) when there is no camera or
  // the point lies beyond any representable cell.
  int32_t ConvertPosToId(engine::Vector3 pos);
  // The id of the neighbour in HexDir direction dir, or -1. dir outside 1..6
  // throws std::out_of_range (a script error).
  int32_t GetNeighour(int32_t id, int32_t dir);
  // The first direction 1..6 in which id2 neighbours id1, or -1.
  int32_t IsNeighour(int32_t id1, int32_t id2);
  // Fallback 0.
  int32_t Distance(int32_t id1, int32_t id2);

  // Sets the follow target and moves the camera onto the follow position at
  // once; following starts with StartCamFollow.
  void InitCamFollow(engine::Transform* _target, float _offsetX, float _offsetY, float _step);
  void StartCamFollow() { camFollowing = true; }

  // The newest limit + 1 report lines, newest first, each ended by "\n".
  std::string ReadBattleReport(const std::string& fileName, int32_t limit);
  // Appends content as a line and saves the file.
  void SaveBattleReport(const std::string& fileName, const std::optional<std::string>& content);

  // Screen size in pixels, and screen pixels per art pixel.
  float width() const;
  float height() const;
  float scale() const;

  // The id of the cell under a screen point (pixels from the bottom left), or
  // nothing without a camera or beyond any representable cell.
  std::optional<int32_t> ScreenPointToId(engine::Vector2 screen) const;

  void OnPointerDown(engine::PointerEventData& e) override;
  void OnPointerUp(engine::PointerEventData& e) override;
  void OnDrag(engine::PointerEventData& e) override;
  // Advances the camera follow.
  void Update() override;

  engine::Ref<HexMap> map;
  engine::Ref<engine::Transform> camTr;
  engine::Ref<engine::Camera> cam;
  engine::Ref<engine::SpriteRenderer> sprite;
  bool isDragged = false;
  bool isPressed = false;
  engine::Vector2 lastClick;
  std::optional<MapData> data;
  std::string filePath;
  Function onclick;
  float camLeftLimit = 0;
  float camRightLimit = 0;
  float camTopLimit = 0;
  float camBottomLimit = 0;
  bool camFollowing = false;
  float offsetX = 0;
  float offsetY = 0;
  float step = 0;
  engine::Ref<engine::Transform> camTarget;

 private:
  // Pans the camera by a screen movement, within the limits.
  void MoveCamera(engine::Vector2 delta);
  // Where the camera follows to: the target plus the offsets, within the
  // limits, at the camera's own z.
  engine::Vector3 FollowGoal() const;
  // Ends the follow and tells the scripts.
  void FinishCamFollow();
  void Tap();
  const HexNode* Node(int32_t id) const;
  HexNode* Node(int32_t id);

  // cos and sin of the inverse map rotation, for the rotation turnRot_.
  mutable float turnRot_ = std::numeric_limits<float>::quiet_NaN();
  mutable float turnCos_ = 1;
  mutable float turnSin_ = 0;
};

}  // namespace Mine
