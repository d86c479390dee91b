-- The world map demo. Loads the 40 x 25 world from the bundle "maps", keeps
-- the chunks around the explorer, reveals the fog around it with a fade, walks
-- it a few cells with the camera over it, and prints what it sees on the way.

WorldDemo = {}

local Util = LuaFramework.Util

local function Centre(x, y)
  return Util.GetTileCenterPosition(x, y)
end

local function Describe(x, y)
  local p = Centre(x, y)
  local ground = Util.GetAutoTileByPosition(p, 0)
  local wall = Util.GetAutoTileByPosition(p, 1)
  local fog = Util.GetAutoTileByPosition(p, 3)
  local names = {[0] = 'grass', [1] = 'sand', [2] = 'water', [3] = 'wall'}
  return string.format('cell (%d, %d) #%d: %s%s, fog %d', x, y, Util.GetTileIdxByPosition(p),
                       names[ground.Id] or 'nothing', wall.Id >= 0 and ' under a ' .. names[wall.Id] or '',
                       bit.band(fog.Id, 255))
end

-- Puts the explorer on a cell and the camera over it.
local function Place(x, y)
  local p = Centre(x, y)
  GameObject.Find('Explorer').transform.position = Vector3.New(p.x, p.y, -1)
  GameObject.Find('WorldCamera').transform.position = Vector3.New(p.x, p.y, -10)
end

function WorldDemo.Walk()
  coroutine.start(function()
    for _, step in ipairs({{12, 12}, {16, 12}, {19, 12}}) do
      local x, y = step[1], step[2]
      Place(x, y)
      Util.MoveBounds(x, y)
      Util.RemoveFogOfWarWithFade(Centre(x, y), 4)
      print(string.format('[WORLD] explorer at (%d, %d), can %s east', x, y,
                          Util.CanMove((x + 1) + y * 40) and 'move' or 'not move'))
      coroutine.wait(3)
      print('[WORLD] ' .. Describe(x, y))
      print('[WORLD] ' .. Describe(x + 1, y))
      print('[WORLD] ' .. Describe(x + 5, y))
    end
    Application.Quit(0)
  end)
end

function Main()
  local resources = GameObject.Find('GameManager'):GetComponent('ResourceManager')
  resources:Initialize()
  Util.LoadMap(true, 'tiles', 'world', function()
    print('[WORLD] map loaded: 40 x 25 cells, fogged')
    WorldDemo.Walk()
  end)
end

function OnLevelWasLoaded() end
function OnApplicationPause() end
