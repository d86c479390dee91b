/*
 * Embeds four Lua chunks as raw string literals and hands them out by module name. The base chunk
 * ties the others together: it requires the routine chunk, which extends Lua's own coroutine
 * table, then the event chunk, whose class it instantiates twice for the frame beats. Control
 * enters Lua each frame through Engine.Beat, while the routine chunk calls the other way into
 * Engine.Routine, so that table has to exist before the base chunk runs. The values chunk requires
 * none of the others and returns its three classes in a table. The C++ side is constant data plus
 * one lookup.
 */
#include "engine/script/SupportScripts.h"

#include <array>
#include <utility>

namespace engine::script {
namespace {

// Each class local is declared before its constructor so that the constructor captures it as an
// upvalue, and it is assigned before anything calls that constructor. A key missing from a class
// table falls through to the getters, so Vector3.up runs one, and so does v.up on an instance.
// Normalize turns (3, 4), magnitude 5, into (0.6, 0.8) and gives zero for magnitudes up to 1e-5.
// Vector equality accepts distances below 1e-5, so it is not transitive, while Color compares
// exactly. Color arithmetic clamps nothing and includes alpha: white plus white has four channels
// of 2.
constexpr std::string_view kValues = R"lua(
-- Vector2, Vector3 and Color: plain tables of numbers whose metatable is their
-- class. Native code reads the fields and gives the tables it makes these same
-- metatables, so values made on either side behave alike.
local sqrt, type, setmetatable, format = math.sqrt, type, setmetatable, string.format

-- A class table: methods and metamethods; Class(...) constructs; Class.zero and
-- the like build a fresh value on every read.
local function class(ctor, getters)
  local cls = {}
  cls.__index = cls
  setmetatable(cls, {
    __index = function(_, k)
      local g = getters[k]
      if g then return g() end
    end,
    __call = function(_, ...) return ctor(...) end,
  })
  cls.New = ctor
  return cls
end

local function clamp01(t)
  if t < 0 then return 0 elseif t > 1 then return 1 end
  return t
end

local Vector2
local function v2(x, y) return setmetatable({x = x or 0, y = y or 0}, Vector2) end
Vector2 = class(v2, {
  zero = function() return v2(0, 0) end,
  one = function() return v2(1, 1) end,
  up = function() return v2(0, 1) end,
  down = function() return v2(0, -1) end,
  left = function() return v2(-1, 0) end,
  right = function() return v2(1, 0) end,
})
function Vector2:Set(x, y) self.x, self.y = x or 0, y or 0 return self end
function Vector2:Get() return self.x, self.y end
function Vector2:Clone() return v2(self.x, self.y) end
function Vector2:SqrMagnitude() return self.x * self.x + self.y * self.y end
function Vector2:Magnitude() return sqrt(self.x * self.x + self.y * self.y) end
function Vector2:Normalize()
  local m = self:Magnitude()
  if m > 1e-5 then return v2(self.x / m, self.y / m) end
  return v2(0, 0)
end
function Vector2.Dot(a, b) return a.x * b.x + a.y * b.y end
function Vector2.Distance(a, b) return (a - b):Magnitude() end
function Vector2.Lerp(a, b, t)
  t = clamp01(t)
  return v2(a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t)
end
Vector2.__add = function(a, b) return v2(a.x + b.x, a.y + b.y) end
Vector2.__sub = function(a, b) return v2(a.x - b.x, a.y - b.y) end
Vector2.__unm = function(a) return v2(-a.x, -a.y) end
Vector2.__mul = function(a, b)
  if type(a) == "number" then return v2(b.x * a, b.y * a) end
  return v2(a.x * b, a.y * b)
end
Vector2.__div = function(a, d) return v2(a.x / d, a.y / d) end
Vector2.__eq = function(a, b)
  local dx, dy = a.x - b.x, a.y - b.y
  return dx * dx + dy * dy < 1e-10
end
Vector2.__tostring = function(v) return format("(%.2f, %.2f)", v.x, v.y) end

local Vector3
local function v3(x, y, z) return setmetatable({x = x or 0, y = y or 0, z = z or 0}, Vector3) end
Vector3 = class(v3, {
  zero = function() return v3(0, 0, 0) end,
  one = function() return v3(1, 1, 1) end,
  up = function() return v3(0, 1, 0) end,
  down = function() return v3(0, -1, 0) end,
  left = function() return v3(-1, 0, 0) end,
  right = function() return v3(1, 0, 0) end,
  forward = function() return v3(0, 0, 1) end,
  back = function() return v3(0, 0, -1) end,
})
function Vector3:Set(x, y, z) self.x, self.y, self.z = x or 0, y or 0, z or 0 return self end
function Vector3:Get() return self.x, self.y, self.z end
function Vector3:Clone() return v3(self.x, self.y, self.z) end
function Vector3:SqrMagnitude() return self.x * self.x + self.y * self.y + self.z * self.z end
function Vector3:Magnitude() return sqrt(self.x * self.x + self.y * self.y + self.z * self.z) end
function Vector3:Normalize()
  local m = self:Magnitude()
  if m > 1e-5 then return v3(self.x / m, self.y / m, self.z / m) end
  return v3(0, 0, 0)
end
function Vector3.Dot(a, b) return a.x * b.x + a.y * b.y + a.z * b.z end
function Vector3.Cross(a, b) return v3(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x) end
function Vector3.Distance(a, b) return (a - b):Magnitude() end
function Vector3.Lerp(a, b, t)
  t = clamp01(t)
  return v3(a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t)
end
Vector3.__add = function(a, b) return v3(a.x + b.x, a.y + b.y, a.z + b.z) end
Vector3.__sub = function(a, b) return v3(a.x - b.x, a.y - b.y, a.z - b.z) end
Vector3.__unm = function(a) return v3(-a.x, -a.y, -a.z) end
Vector3.__mul = function(a, b)
  if type(a) == "number" then return v3(b.x * a, b.y * a, b.z * a) end
  return v3(a.x * b, a.y * b, a.z * b)
end
Vector3.__div = function(a, d) return v3(a.x / d, a.y / d, a.z / d) end
Vector3.__eq = function(a, b)
  local dx, dy, dz = a.x - b.x, a.y - b.y, a.z - b.z
  return dx * dx + dy * dy + dz * dz < 1e-10
end
Vector3.__tostring = function(v) return format("(%.2f, %.2f, %.2f)", v.x, v.y, v.z) end

local Color
local function rgba(r, g, b, a) return setmetatable({r = r or 0, g = g or 0, b = b or 0, a = a or 1}, Color) end
Color = class(rgba, {
  white = function() return rgba(1, 1, 1, 1) end,
  black = function() return rgba(0, 0, 0, 1) end,
  red = function() return rgba(1, 0, 0, 1) end,
  green = function() return rgba(0, 1, 0, 1) end,
  blue = function() return rgba(0, 0, 1, 1) end,
  yellow = function() return rgba(1, 0.92156863, 0.015686275, 1) end,
  gray = function() return rgba(0.5, 0.5, 0.5, 1) end,
  grey = function() return rgba(0.5, 0.5, 0.5, 1) end,
  clear = function() return rgba(0, 0, 0, 0) end,
})
function Color:Clone() return rgba(self.r, self.g, self.b, self.a) end
function Color.Lerp(x, y, t)
  t = clamp01(t)
  return rgba(x.r + (y.r - x.r) * t, x.g + (y.g - x.g) * t, x.b + (y.b - x.b) * t, x.a + (y.a - x.a) * t)
end
Color.__add = function(x, y) return rgba(x.r + y.r, x.g + y.g, x.b + y.b, x.a + y.a) end
Color.__sub = function(x, y) return rgba(x.r - y.r, x.g - y.g, x.b - y.b, x.a - y.a) end
Color.__mul = function(x, y)
  if type(x) == "number" then x, y = y, x end
  if type(y) == "number" then return rgba(x.r * y, x.g * y, x.b * y, x.a * y) end
  return rgba(x.r * y.r, x.g * y.g, x.b * y.b, x.a * y.a)
end
Color.__eq = function(x, y) return x.r == y.r and x.g == y.g and x.b == y.b and x.a == y.a end
Color.__tostring = function(c) return format("RGBA(%.3f, %.3f, %.3f, %.3f)", c.r, c.g, c.b, c.a) end

return {Vector2 = Vector2, Vector3 = Vector3, Color = Color}
)lua";

// The copies are shallow: old and new lists share the handler records, which is how the removed
// flag reaches a dispatch still walking the old list. With handlers A, B and C, if A removes B,
// the event now holds A and C, while the running loop keeps its three entries, skips B by its flag
// and still reaches C once. Adding B again makes a new, unflagged record, so it waits for the next
// dispatch. Passing arguments through xpcall needs LuaJIT or Lua 5.2 and later. Error level 2 in
// Add blames the script that called it.
constexpr std::string_view kEvent = R"lua(
-- Event: an ordered list of handlers, each a function with an optional self.
--   ev:Add(fn, self)   ev:Remove(fn, self)   ev:Dispatch(...)   ev:Count()
-- Adding the same (fn, self) twice keeps one. Handlers added during a dispatch
-- wait for the next one; handlers removed during a dispatch are not called any
-- more. A failing handler is logged with its traceback; the others still run.
local Event = {}
Event.__index = Event

local xpcall, traceback, format, tostring = xpcall, debug.traceback, string.format, tostring

function Event.New(name) return setmetatable({name = name or "Event", handlers = {}}, Event) end

local function find(list, fn, obj)
  for i = 1, #list do
    local h = list[i]
    if h.fn == fn and h.obj == obj then return i end
  end
end

-- A dispatch walks the list it started with, so changes go to a copy.
local function copy(list)
  local out = {}
  for i = 1, #list do out[i] = list[i] end
  return out
end

function Event:Add(fn, obj)
  if type(fn) ~= "function" then error(self.name .. ":Add expects a function", 2) end
  if find(self.handlers, fn, obj) then return end
  local list = copy(self.handlers)
  list[#list + 1] = {fn = fn, obj = obj}
  self.handlers = list
end

function Event:Remove(fn, obj)
  local i = find(self.handlers, fn, obj)
  if not i then return end
  local list = copy(self.handlers)
  list[i].removed = true
  table.remove(list, i)
  self.handlers = list
end

function Event:Count() return #self.handlers end

function Event:Clear()
  for _, h in ipairs(self.handlers) do h.removed = true end
  self.handlers = {}
end

function Event:Dispatch(...)
  local list = self.handlers
  for i = 1, #list do
    local h = list[i]
    if not h.removed then
      local ok, err
      if h.obj ~= nil then
        ok, err = xpcall(h.fn, traceback, h.obj, ...)
      else
        ok, err = xpcall(h.fn, traceback, ...)
      end
      if not ok then Engine.ReportError(format("%s: %s", self.name, tostring(err))) end
    end
  end
end

return Event
)lua";

// Every wait works in two steps: it registers the running coroutine with Engine.Routine, then
// yields, and the values passed by the later resume become its results. The order matters, because
// after the yield nothing here runs until someone resumes the coroutine. The test in current
// relies on running() returning nil on the main thread, as Lua 5.1 does. Its error level 3 skips
// current and the wait function, so the message names the script line that made the call. A nil
// duration becomes 0 seconds and a nil frame count becomes 1; stopping nil does nothing.
constexpr std::string_view kRoutine = R"lua(
-- Script routines, resumed by the engine's frame loop:
--   local co = coroutine.start(f, ...)   runs f at once, up to its first wait
--   coroutine.wait(seconds)              scaled game time
--   coroutine.waitrealtime(seconds)      unscaled time
--   coroutine.step(frames)               frames to skip, 1 by default
--   coroutine.waitendofframe()           after this frame's late update
--   coroutine.stop(co)                   ends co without resuming it
-- A wait made in one frame resumes in a later one. An error inside a routine is
-- logged with its traceback and ends that routine only.
local R = Engine.Routine
local running, yield = coroutine.running, coroutine.yield

local function current(what)
  local co = running()
  if co == nil then error("coroutine." .. what .. " must be called inside a coroutine", 3) end
  return co
end

function coroutine.start(f, ...) return R.Start(f, ...) end

function coroutine.wait(seconds)
  R.Wait(current("wait"), seconds or 0, false)
  return yield()
end

function coroutine.waitrealtime(seconds)
  R.Wait(current("waitrealtime"), seconds or 0, true)
  return yield()
end

function coroutine.step(frames)
  R.Step(current("step"), frames or 1)
  return yield()
end

function coroutine.waitendofframe()
  R.EndOfFrame(current("waitendofframe"))
  return yield()
end

function coroutine.stop(co)
  if co ~= nil then R.Stop(co) end
end
)lua";

// The order of the steps is a dependency order: Main comes last so that its top-level code can
// already use the routines, the beats and the short names. An error while Main loads leaves this
// chunk as well, since nothing here catches it. The Beat functions look up UpdateBeat and
// LateUpdateBeat on each call, so assigning another event to either global redirects the frame
// beat. rawget and rawset bypass any metatable on the global table, and the nil test keeps a
// global that is already defined.
constexpr std::string_view kBase = R"lua(
-- The layer's base script, run once when the VM starts: script routines, the
-- frame beats, short global names for the engine's classes, then the scripts'
-- entry file "Main" when the search path has one (it defines the global Main).
require "engine/routine"
local Event = require "engine/event"
Engine.Event = Event

-- Scripts subscribe with UpdateBeat:Add(fn, self); the frame-beat component
-- calls Engine.Beat once per frame.
UpdateBeat = Event.New("UpdateBeat")
LateUpdateBeat = Event.New("LateUpdateBeat")
Engine.Beat = {
  Update = function() UpdateBeat:Dispatch() end,
  LateUpdate = function() LateUpdateBeat:Dispatch() end,
}

for _, name in ipairs({"GameObject", "Transform", "Component", "Behaviour", "Vector2", "Vector3", "Color", "Time",
                       "Application"}) do
  if rawget(_G, name) == nil then rawset(_G, name, Engine[name]) end
end

if Engine.FindScript("Main") then require "Main" end
)lua";

// The names must match the strings given to require in the chunks above. The array size is written
// out, so a fifth script does not compile until the 4 is raised.
constexpr std::array<std::pair<std::string_view, std::string_view>, 4> kScripts = {{
    {"engine/values", kValues},
    {"engine/event", kEvent},
    {"engine/routine", kRoutine},
    {"engine/base", kBase},
}};

}  // namespace

// Scans the table for an exact, case-sensitive match: "engine/event" is found, "engine/event.lua"
// is not. The view points into a string literal, so it stays valid for the whole run and the
// caller owns nothing.
std::optional<std::string_view> FindSupportScript(std::string_view name) {
  for (const auto& [n, code] : kScripts)
    if (n == name) return code;
  // An empty optional tells an unknown name apart from a script that was found, so the caller need
  // not inspect the text.
  return std::nullopt;
}

}  // namespace engine::script
