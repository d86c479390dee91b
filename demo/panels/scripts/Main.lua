-- The panel demo. Opens the window Main from its own bundle, whose Shop button
-- pushes the window Shop; Shop's Buy button opens the pop TipEx and its Back
-- button goes back. Every button plays its click sound through the audio
-- manager, and every change of the current window prints the stack of windows
-- below it. A host that injects pointer input sets PanelDemoAutoplay = false
-- before Main runs; luarun has no input source, so the scripts then press the
-- buttons' handlers themselves.

PanelDemo = {stack = {}}
Event = {}

local function Name(t) return t and t.name or 'none' end

function PanelDemo.PM() return LuaFramework.LuaHelper.GetPanelManager() end

-- The stack as the broadcasts reveal it: a change back to the window on top
-- is a close, any other change covers the previous window.
function Event.Brocast(event, prev, cur)
  local stack = PanelDemo.stack
  if cur and stack[#stack] == cur.name then
    stack[#stack] = nil
  elseif prev then
    stack[#stack + 1] = prev.name
  end
  print(string.format('[PANELS] %s %s -> %s, stack [%s]', event, Name(prev), Name(cur), table.concat(stack, ', ')))
end

local function Bind(panel, button, sound, handler)
  local behaviour = panel.gameObject:GetComponent('LuaBehaviour')
  behaviour:AddClick(panel.transform:Find(button).gameObject, handler, sound)
end

MainPanel = {}
function MainPanel.Awake(go) Bind(MainPanel, 'Shop', 0, PanelDemo.OnShop) end

ShopPanel = {}
function ShopPanel.Awake(go)
  Bind(ShopPanel, 'Buy', 0, PanelDemo.OnBuy)
  Bind(ShopPanel, 'Back', 1, PanelDemo.OnBack)
  -- The goods list reports where a drag leaves it (1 top, 0 bottom).
  local goods = ShopPanel.transform:Find('Goods').gameObject
  ShopPanel.gameObject:GetComponent('LuaBehaviour'):AddScrollRectValueChanged(goods, function(go, position)
    local at = string.format('%.2f', position.y)
    if at ~= PanelDemo.goodsAt then
      PanelDemo.goodsAt = at
      print('[PANELS] goods at ' .. at)
    end
  end)
end

TipExPanel = {}
function TipExPanel.Awake(go) Bind(TipExPanel, 'Close', 2, PanelDemo.OnClose) end
function TipExPanel.OnEnable() print('[PANELS] pop TipEx shown') end
function TipExPanel.OnDisable() print('[PANELS] pop TipEx hidden') end

function PanelDemo.OnShop(go) print('[PANELS] pressed ' .. go.name); PanelDemo.PM():CreatePanel('Shop') end
function PanelDemo.OnBuy(go) print('[PANELS] pressed ' .. go.name); PanelDemo.PM():CreatePanel('TipEx') end
function PanelDemo.OnClose(go) print('[PANELS] pressed ' .. go.name); PanelDemo.PM():ClosePanel('TipEx') end
function PanelDemo.OnBack(go) print('[PANELS] pressed ' .. go.name); PanelDemo.PM():ClosePanel() end

function Main()
  LuaFramework.LuaHelper.GetResManager():Initialize()
  -- Button sounds are served from the sounds bundle once it is open.
  LuaFramework.LuaHelper.GetResManager():LoadAudioClipSync('sounds', '普通按键音')
  PanelDemo.PM():CreatePanel('Main', function() print('[PANELS] window Main open') end)
  if PanelDemoAutoplay ~= false then
    coroutine.start(function()
      local function press(panel, button, handler)
        coroutine.wait(0.5)
        handler(panel.transform:Find(button).gameObject)
      end
      press(MainPanel, 'Shop', PanelDemo.OnShop)
      press(ShopPanel, 'Buy', PanelDemo.OnBuy)
      press(TipExPanel, 'Close', PanelDemo.OnClose)
      press(ShopPanel, 'Back', PanelDemo.OnBack)
      coroutine.wait(0.5)
      Application.Quit(0)
    end)
  end
end

function OnLevelWasLoaded() end
function OnApplicationPause() end
