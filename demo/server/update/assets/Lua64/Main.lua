-- The demo game's scripts as the content server ships them (content version 2).
-- Once the resources are up they log in through the channel SDK, then over
-- HTTP, open the game connection,
-- exchange a few frames, open the mine connection, exchange a message, print
-- what they received, close both and end the demo.
Game = {version = "2"}
Network = {}

local function Manager()
  return GameObject.Find("GameManager"):GetComponent("NetworkManager")
end

local function Split(address)
  local host, port = string.match(address, "^(.*):(%d+)$")
  return host, tonumber(port)
end

function Main()
  print("[demo] Main: scripts of content version " .. Game.version)
end

function Game.OnInitOK()
  print("[demo] Game.OnInitOK: resources ready, data in " .. LuaFramework.AppConst.AppDataPath)
end

function Game.OnDestroy()
  print("[demo] Game.OnDestroy")
end

-- Every connection event and message, in arrival order, once per frame.
Network.log = {}

function Network.Start()
  print("[demo] Network.Start: logging in at " .. LuaFramework.AppConst.GameHost)
  local url = "http://" .. LuaFramework.AppConst.GameHost .. "/login?user=demo"
  Manager():HttpRead(url, function(status, text)
    print("[demo] login answered " .. tostring(status) .. " " .. tostring(text))
    Network.loggedIn = status == 200
  end)
  coroutine.start(Network.Play)
end

function Network.Play()
  local manager = Manager()
  -- The channel account first (the token goes to the game server, never to the log).
  MySDK.DoLogin("1", LuaFramework.AppConst.GameHost, "", function(ok, uid, userName, token)
    print(string.format("[demo] channel login: %s, user %s (%s), token of %d characters", tostring(ok),
                        tostring(uid), tostring(userName), token and #token or 0))
    Network.channelUser = uid
  end)
  coroutine.wait(0.1)
  while Network.channelUser == nil do coroutine.step() end
  while Network.loggedIn == nil do coroutine.step() end
  if not Network.loggedIn then
    print("[demo] login failed")
    Engine.Application.Quit(1)
    return
  end
  -- The session cookie is recorded after the login callback: connect a frame later.
  manager:SendConnect(LuaFramework.AppConst.GameHost)
  while not Network.gameOpen do coroutine.step() end
  manager:SendMessage("whoami", "")
  manager:SendMessage("101", "hello from the demo")
  manager:SendMessage("push", "2")
  coroutine.wait(0.5)

  local host, port = Split(LuaFramework.AppConst.MineHost)
  manager:ConnectMine(host, port)
  while not Network.mineOpen do coroutine.step() end
  manager:SendMineMessage(7, "dig at 12,7")
  coroutine.wait(0.5)

  manager:CloseMine()
  manager:CloseConnect()
  coroutine.wait(0.3)
  print("[demo] received: " .. table.concat(Network.log, "; "))
  Engine.Application.Quit(0)
end

function Network.OnSocket(code, payload)
  table.insert(Network.log, tostring(code) .. (payload and (" " .. payload) or ""))
  if code == "50101" then Network.gameOpen = true end
  if code == "50106" then Network.mineOpen = true end
  print("[demo] Network.OnSocket " .. tostring(code) .. " " .. tostring(payload))
end

function Network.Unload()
  print("[demo] Network.Unload")
end
