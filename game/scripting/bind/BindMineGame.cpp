// MineGame: the mine screen's controller. Scene objects may be nil (Init then
// logs which one is missing); a nil file name or report content reads as
// missing too. onclick is kept until the controller is bound again or gone.

#include "engine/script/ScriptClass.h"
#include "game/mine/MineGame.h"
#include "game/scripting/bind/LuaBinder.h"

namespace LuaFramework {
namespace {
using Mine::MineGame;
using Name = std::optional<std::string>;
using Func = std::shared_ptr<engine::script::ScriptFunction>;
std::string N(const Name& n) { return n.value_or(std::string()); }
}  // namespace

void BindMineGame(engine::script::ScriptVM& vm) {
  vm.Class<MineGame>("MineGame")
      .Base<engine::Behaviour>()
      .Method("Init",
              [](MineGame& g, engine::GameObject* map, engine::Transform* cam, engine::GameObject* sprite,
                 Name filePath, float left, float right, float top, float bottom, std::optional<Func> onclick) {
                g.Init(map, cam, sprite, filePath, left, right, top, bottom, onclick.value_or(nullptr));
              })
      .Method("InitNodesStatus", &MineGame::InitNodesStatus)
      .Method("SaveNodesStatus", &MineGame::SaveNodesStatus)
      .Method("SetNodeStatus", &MineGame::SetNodeStatus)
      .Method("GetNodeStatus", &MineGame::GetNodeStatus)
      .Method("GetNodeRowAndCol", &MineGame::GetNodeRowAndCol)
      .Method("Refresh", &MineGame::Refresh)
      .Method("GetNodePos", &MineGame::GetNodePos)
      .Method("ConvertPosToId", &MineGame::ConvertPosToId)
      .Method("GetNeighour", &MineGame::GetNeighour)
      .Method("IsNeighour", &MineGame::IsNeighour)
      .Method("Distance", &MineGame::Distance)
      .Method("InitCamFollow", &MineGame::InitCamFollow)
      .Method("StartCamFollow", &MineGame::StartCamFollow)
      .Method("ReadBattleReport",
              [](MineGame& g, Name fileName, int32_t limit) { return g.ReadBattleReport(N(fileName), limit); })
      .Method("SaveBattleReport",
              [](MineGame& g, Name fileName, Name content) { g.SaveBattleReport(N(fileName), content); });
}

}  // namespace LuaFramework
