/*
 * Keeps four Lua scripts in the binary as string constants and hands out their source by name. The
 * base script drives the others: it requires the routine and event scripts, then publishes the
 * frame beats and short class names, and runs the game's entry script last. The value classes
 * stand apart: their script requires nothing and returns its classes in a table. The scripts meet
 * native code in the global Engine table, so Engine.Routine, Engine.ReportError, Engine.FindScript
 * and the classes copied to globals have to be in place before the code that uses them runs.
 */
#include "engine/script/SupportScripts.h"

#include <array>
#include <utility>

namespace engine::script {
namespace {

// Each class local is declared before its constructor, so the constructor captures the variable
// and sees the finished class when called. A missing field is looked up in the class, then its
// getters, then props. Vector equality allows a distance below 1e-5, while Color and Rect compare
// exactly. Inverse only negates x, y and z, so it needs a unit quaternion. For example, Euler(0,
// 90, 0) is about (0, 0.707, 0, 0.707); times (0, 0, 1), t is (1.414, 0, 0) and the result (1, 0,
// 0). Near x = 90 degrees eulerAngles fixes z at 0, because y and z then turn about one axis.
constexpr std::string_view kValues = R"lua(
-- Vector2, Vector3, Vector4, Color, Quaternion and Rect: plain tables of
-- numbers whose metatable is their class. Native code reads the fields and gives the tables it makes these same
-- metatables, so values made on either side behave alike.
local sqrt, type, setmetatable, format = math.sqrt, type, setmetatable, string.format
local sin, cos, asin, atan2, acos, abs, min = math.sin, math.cos, math.asin, math.atan2, math.acos, math.abs, math.min
local rad, deg = math.pi / 180, 180 / math.pi

-- A class table: methods and metamethods; Class(...) constructs; Class.zero and
-- the like build a fresh value on every read; props are read-only properties
-- of a value (v.magnitude), computed on every read.
local function class(ctor, getters, props)
  local cls = {}
  if props then
    cls.__index = function(v, k)
      local m = cls[k]
      if m ~= nil then return m end
      local p = props[k]
      if p then return p(v) end
    end
  else
    cls.__index = cls
  end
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
}, {
  magnitude = function(v) return sqrt(v.x * v.x + v.y * v.y) end,
  sqrMagnitude = function(v) return v.x * v.x + v.y * v.y end,
  normalized = function(v) return v:Normalize() end,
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
}, {
  magnitude = function(v) return sqrt(v.x * v.x + v.y * v.y + v.z * v.z) end,
  sqrMagnitude = function(v) return v.x * v.x + v.y * v.y + v.z * v.z end,
  normalized = function(v) return v:Normalize() end,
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
function Vector3.Scale(a, b) return v3(a.x * b.x, a.y * b.y, a.z * b.z) end
function Vector3.Angle(a, b)
  local m = a:Magnitude() * b:Magnitude()
  if m < 1e-10 then return 0 end
  local c = Vector3.Dot(a, b) / m
  if c > 1 then c = 1 elseif c < -1 then c = -1 end
  return acos(c) * deg
end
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
Color.__div = function(x, d) return rgba(x.r / d, x.g / d, x.b / d, x.a / d) end
Color.__eq = function(x, y) return x.r == y.r and x.g == y.g and x.b == y.b and x.a == y.a end
Color.__tostring = function(c) return format("RGBA(%.3f, %.3f, %.3f, %.3f)", c.r, c.g, c.b, c.a) end

local Vector4
local function v4(x, y, z, w) return setmetatable({x = x or 0, y = y or 0, z = z or 0, w = w or 0}, Vector4) end
Vector4 = class(v4, {
  zero = function() return v4(0, 0, 0, 0) end,
  one = function() return v4(1, 1, 1, 1) end,
}, {
  magnitude = function(v) return sqrt(Vector4.Dot(v, v)) end,
  sqrMagnitude = function(v) return Vector4.Dot(v, v) end,
  normalized = function(v)
    local m = sqrt(Vector4.Dot(v, v))
    if m > 1e-5 then return v / m end
    return v4(0, 0, 0, 0)
  end,
})
function Vector4.Dot(a, b) return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w end
function Vector4.Lerp(a, b, t)
  t = clamp01(t)
  return v4(a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, a.w + (b.w - a.w) * t)
end
function Vector4.Distance(a, b) return (a - b).magnitude end
Vector4.__add = function(a, b) return v4(a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w) end
Vector4.__sub = function(a, b) return v4(a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w) end
Vector4.__unm = function(a) return v4(-a.x, -a.y, -a.z, -a.w) end
Vector4.__mul = function(a, b)
  if type(a) == "number" then a, b = b, a end
  return v4(a.x * b, a.y * b, a.z * b, a.w * b)
end
Vector4.__div = function(a, d) return v4(a.x / d, a.y / d, a.z / d, a.w / d) end
Vector4.__eq = function(a, b)
  local d = a - b
  return Vector4.Dot(d, d) < 1e-10
end
Vector4.__tostring = function(v) return format("(%.2f, %.2f, %.2f, %.2f)", v.x, v.y, v.z, v.w) end

-- Rotations, composed as the engine composes them: Euler(x, y, z) turns about
-- z first, then x, then y.
local Quaternion
local function quat(x, y, z, w) return setmetatable({x = x or 0, y = y or 0, z = z or 0, w = w or 1}, Quaternion) end
local function qdot(a, b) return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w end
local function qnormalize(q)
  local n = sqrt(qdot(q, q))
  if n < 1e-9 then return quat(0, 0, 0, 1) end
  return quat(q.x / n, q.y / n, q.z / n, q.w / n)
end
local function wrapDegrees(r)
  local d = (r * deg) % 360
  if d >= 359.9999 then return 0 end
  return d
end
Quaternion = class(quat, {
  identity = function() return quat(0, 0, 0, 1) end,
}, {
  normalized = qnormalize,
  eulerAngles = function(self)
    local q = qnormalize(self)
    local m00 = 1 - 2 * (q.y * q.y + q.z * q.z)
    local m02 = 2 * (q.x * q.z + q.w * q.y)
    local m10 = 2 * (q.x * q.y + q.w * q.z)
    local m11 = 1 - 2 * (q.x * q.x + q.z * q.z)
    local m12 = 2 * (q.y * q.z - q.w * q.x)
    local m20 = 2 * (q.x * q.z - q.w * q.y)
    local m22 = 1 - 2 * (q.x * q.x + q.y * q.y)
    local ex, ey, ez
    if abs(m12) < 0.99999 then
      ex, ey, ez = asin(-m12), atan2(m02, m22), atan2(m10, m11)
    else
      ex = m12 < 0 and math.pi / 2 or -math.pi / 2
      ey, ez = atan2(-m20, m00), 0
    end
    return v3(wrapDegrees(ex), wrapDegrees(ey), wrapDegrees(ez))
  end,
})
function Quaternion.AngleAxis(degrees, axis)
  local n = axis:Normalize()
  local half = degrees * rad * 0.5
  local s = sin(half)
  return quat(n.x * s, n.y * s, n.z * s, cos(half))
end
function Quaternion.Euler(x, y, z)
  if type(x) == "table" then x, y, z = x.x, x.y, x.z end
  return Quaternion.AngleAxis(y or 0, v3(0, 1, 0)) * Quaternion.AngleAxis(x or 0, v3(1, 0, 0)) *
           Quaternion.AngleAxis(z or 0, v3(0, 0, 1))
end
Quaternion.Dot = qdot
function Quaternion.Inverse(q) return quat(-q.x, -q.y, -q.z, q.w) end
function Quaternion.Angle(a, b)
  local d = min(abs(qdot(a, b)), 1)
  if d > 1 - 1e-6 then return 0 end
  return acos(d) * 2 * deg
end
function Quaternion.Slerp(a, b, t)
  t = clamp01(t)
  local c = qdot(a, b)
  if c < 0 then b, c = quat(-b.x, -b.y, -b.z, -b.w), -c end
  local s0, s1 = 1 - t, t
  if 1 - c > 1e-6 then
    local omega = acos(c)
    local so = sin(omega)
    s0, s1 = sin((1 - t) * omega) / so, sin(t * omega) / so
  end
  return qnormalize(quat(s0 * a.x + s1 * b.x, s0 * a.y + s1 * b.y, s0 * a.z + s1 * b.z, s0 * a.w + s1 * b.w))
end
-- q * q composes (the right one turns first); q * v turns the vector.
Quaternion.__mul = function(a, b)
  if getmetatable(b) == Quaternion then
    return quat(a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y + a.y * b.w + a.z * b.x - a.x * b.z,
                a.w * b.z + a.z * b.w + a.x * b.y - a.y * b.x, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z)
  end
  local u = v3(a.x, a.y, a.z)
  local v = v3(b.x, b.y, b.z or 0)
  local t = Vector3.Cross(u, v) * 2
  return v + t * a.w + Vector3.Cross(u, t)
end
Quaternion.__unm = function(q) return quat(-q.x, -q.y, -q.z, -q.w) end
Quaternion.__eq = function(a, b) return qdot(a, b) > 1 - 1e-6 end
Quaternion.__tostring = function(q) return format("(%.5f, %.5f, %.5f, %.5f)", q.x, q.y, q.z, q.w) end

local Rect
local function rect(x, y, w, h) return setmetatable({x = x or 0, y = y or 0, width = w or 0, height = h or 0}, Rect) end
Rect = class(rect, {
  zero = function() return rect(0, 0, 0, 0) end,
}, {
  xMin = function(r) return r.x end,
  yMin = function(r) return r.y end,
  xMax = function(r) return r.x + r.width end,
  yMax = function(r) return r.y + r.height end,
  position = function(r) return v2(r.x, r.y) end,
  size = function(r) return v2(r.width, r.height) end,
  center = function(r) return v2(r.x + r.width / 2, r.y + r.height / 2) end,
})
function Rect.MinMaxRect(xmin, ymin, xmax, ymax) return rect(xmin, ymin, xmax - xmin, ymax - ymin) end
function Rect:Contains(p) return p.x >= self.x and p.x < self.x + self.width and p.y >= self.y and p.y < self.y + self.height end
function Rect:Overlaps(o)
  return o.x + o.width > self.x and o.x < self.x + self.width and o.y + o.height > self.y and o.y < self.y + self.height
end
-- Moving by a vector, scaling about the origin by a number.
Rect.__add = function(r, v) return rect(r.x + v.x, r.y + v.y, r.width, r.height) end
Rect.__sub = function(r, v) return rect(r.x - v.x, r.y - v.y, r.width, r.height) end
Rect.__mul = function(r, s)
  if type(r) == "number" then r, s = s, r end
  return rect(r.x * s, r.y * s, r.width * s, r.height * s)
end
Rect.__div = function(r, s) return rect(r.x / s, r.y / s, r.width / s, r.height / s) end
Rect.__unm = function(r) return rect(-r.x - r.width, -r.y - r.height, r.width, r.height) end
Rect.__eq = function(a, b) return a.x == b.x and a.y == b.y and a.width == b.width and a.height == b.height end
Rect.__tostring = function(r) return format("(x:%.2f, y:%.2f, width:%.2f, height:%.2f)", r.x, r.y, r.width, r.height) end

return {Vector2 = Vector2, Vector3 = Vector3, Vector4 = Vector4, Color = Color, Quaternion = Quaternion, Rect = Rect}
)lua";

// Add and Remove replace self.handlers with a changed copy, so a running Dispatch keeps its own
// list and indexes. The copy is shallow: both lists share the handler entries, which is how the
// removed flag reaches a dispatch already under way. With handlers a, b, c, if a removes c and
// adds d, the loop still counts to 3, skips the flagged c and never reaches d. Removing and adding
// again makes a new entry, which waits for the next dispatch. Editing the list in place would
// shift entries under the loop. The xpcall in use must forward the arguments that follow the
// traceback function.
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

// Each wait first registers the running coroutine with Engine.Routine and then yields; the other
// order would suspend it before the engine knew when to resume it. For example, wait(2) calls
// R.Wait(co, 2, false), where the last argument picks the clock, and step() calls R.Step(co, 1).
// Returning yield() passes on whatever values the resume supplies. The check in current relies on
// coroutine.running giving nil on the main thread, and error level 3 puts the blame on the script
// that called the wait, two calls up. Stopping nil does nothing, so a script may stop a routine it
// never started.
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

// The order matters: the routine functions, both beats and the short names exist before Main is
// required, so Main can use them while it loads. The beat functions look up the globals UpdateBeat
// and LateUpdateBeat on each call, so assigning another event to one of those names changes what
// is dispatched. The raw access to _G bypasses any metatable set on it, and a global that already
// exists keeps its value. FindScript is asked first because require raises an error for a module
// it cannot find, which would end this script when a project has no Main.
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

for _, name in ipairs({"GameObject", "Transform", "Component", "Behaviour", "Vector2", "Vector3", "Vector4", "Color",
                       "Quaternion", "Rect", "Time", "Application", "Screen"}) do
  if rawget(_G, name) == nil then rawset(_G, name, Engine[name]) end
end

if Engine.FindScript("Main") then require "Main" end
)lua";

constexpr std::array<std::pair<std::string_view, std::string_view>, 4> kScripts = {{
    {"engine/values", kValues},
    {"engine/event", kEvent},
    {"engine/routine", kRoutine},
    {"engine/base", kBase},
}};

}  // namespace

// The returned view points at a string literal, so it stays valid for the whole run and the caller
// has nothing to free. Callers should pass on the view's size with its data, since a string_view
// does not promise a terminating null. The match is exact, including case and separator:
// "engine/event" is found, while "engine.event" or "engine/event.lua" is not, so any conversion of
// a module name has to happen before this call.
std::optional<std::string_view> FindSupportScript(std::string_view name) {
  // A plain scan is enough for a table this small. Asking for "engine/routine" fails on the first
  // two entries and returns at the third. The binding refers to the table entry, and returning
  // code copies only a pointer and a length into the optional, not the script text.
  for (const auto& [n, code] : kScripts)
    if (n == name) return code;
  // An unknown name is an ordinary outcome here, not an error: the empty optional lets the caller
  // tell a missing script from a found one and decide for itself whether to fail.
  return std::nullopt;
}

}  // namespace engine::script
