-- The mine screen demo. Opens the field on the scene "Mine", restores the
-- walked cells, prints every cell a tap hits (marking it walked and logging a
-- battle report line), and moves the camera to the miner when asked. A host
-- that injects input sets MineDemoAutoplay = false before Main runs.

MineDemo = {fresh = 1, statusFile = 'mine/status', reportFile = 'mine/report'}
BattlePanel = {}

function MineDemo.Game()
  return GameObject.Find('MineCanvas/Receiver'):GetComponent('MineGame')
end

-- The cell at the middle of the screen.
function MineDemo.CentreCell()
  local p = GameObject.Find('Mine/Camera').transform.position
  return MineDemo.Game():ConvertPosToId(Vector3.New(p.x, p.y, 0))
end

function MineDemo.OnClick(id)
  local game = MineDemo.Game()
  local rc = game:GetNodeRowAndCol(id)
  print(string.format('[MINE] tap cell %d row %d col %d status %d', id, rc.x, rc.y, game:GetNodeStatus(id)))
  game:SetNodeStatus(id, 1)
  game:Refresh()
  game:SaveNodesStatus()
  game:SaveBattleReport(MineDemo.reportFile, 'walked ' .. id)
end

-- Moves the camera to the miner; BattlePanel.OnFinishCamFollow reports the arrival.
function MineDemo.FollowMiner()
  local game = MineDemo.Game()
  game:InitCamFollow(GameObject.Find('Mine/Camera').transform, 0, 0, 1)
  game:InitCamFollow(GameObject.Find('Mine/Miner').transform, 0, 0, 0.25)
  game:StartCamFollow()
end

-- The miner stands on the cell under the camera; the untapped cells around it
-- are the ones it can walk to next.
function MineDemo.StandMiner(id)
  local game = MineDemo.Game()
  game:SetNodeStatus(id, 2)
  for dir = 1, 6 do
    local around = game:GetNeighour(id, dir)
    if around >= 0 and game:GetNodeStatus(around) == 0 then game:SetNodeStatus(around, 3) end
  end
  game:Refresh()
end

function BattlePanel.OnFinishCamFollow()
  local cell = MineDemo.CentreCell()
  print('[MINE] camera on the miner at cell ' .. cell)
  MineDemo.StandMiner(cell)
  local lines = MineDemo.Game():ReadBattleReport(MineDemo.reportFile, 2)
  print('[MINE] newest reports: ' .. lines:gsub('\n', '; '))
end

function Main()
  local game = MineDemo.Game()
  game:Init(GameObject.Find('Mine/Map'), GameObject.Find('Mine/Camera').transform, GameObject.Find('Mine/Bg'),
            MineDemo.statusFile, 5, 45, 40, 0, MineDemo.OnClick)
  game:InitNodesStatus(MineDemo.fresh)
  game:Refresh()
  local centre = MineDemo.CentreCell()
  print(string.format('[MINE] opened 95 x 121 cells, %d at the centre, its E neighbour %d, distance to cell 0 %d',
                      centre, game:GetNeighour(centre, 1), game:Distance(centre, 0)))
  if MineDemoAutoplay ~= false then
    -- Without an input source (luarun), play the taps on the cells a finger would hit.
    coroutine.start(function()
      coroutine.step()
      for _, id in ipairs({centre, game:GetNeighour(centre, 1), game:GetNeighour(centre, 6)}) do
        MineDemo.OnClick(id)
      end
      MineDemo.FollowMiner()
      coroutine.wait(2)
      Application.Quit(0)
    end)
  end
end

-- The script manager's engine hooks; the demo has nothing to do on them.
function OnLevelWasLoaded() end
function OnApplicationPause() end
