-- The demo game's scripts as the package ships them (content version 2, from the content server).
Game = {version = "2"}
Network = {}

function Main()
  print("[demo] Main: scripts of content version " .. Game.version)
end

function Game.OnInitOK()
  print("[demo] Game.OnInitOK: resources ready, data in " .. LuaFramework.AppConst.AppDataPath)
  -- The demo ends once the scripts are up; the frame still runs Network.Start.
  Engine.Application.Quit(0)
end

function Game.OnDestroy()
  print("[demo] Game.OnDestroy")
end

function Network.Start()
  print("[demo] Network.Start")
end

function Network.OnSocket(code, payload)
  print("[demo] Network.OnSocket " .. tostring(code) .. " " .. tostring(payload))
end

function Network.Unload()
  print("[demo] Network.Unload")
end
