-- LuaGlobals: the comfortable Lua side of the engine functions. Runs in every
-- state right after "game" and "game.const" exist, before main.lua.

bit = require("bit")

function tableShallowCopy(t, copyMetatable)
  local copy = {}
  for k, v in pairs(t) do copy[k] = v end
  if copyMetatable and getmetatable(t) then
    setmetatable(copy, tableShallowCopy(getmetatable(t), true))
  end
  return copy
end

function tableRecursiveCopy(t, copyMetatables)
  local copy = {}
  for k, v in pairs(t) do
    if type(v) == "table" then copy[k] = tableRecursiveCopy(v, copyMetatables) else copy[k] = v end
  end
  if copyMetatables and getmetatable(t) then
    setmetatable(copy, tableRecursiveCopy(getmetatable(t), true))
  end
  return copy
end

function print(...)
  local parts = {}
  for i = 1, select("#", ...) do parts[#parts + 1] = tostring((select(i, ...))) .. "     " end
  _print(table.concat(parts) .. "\n")
end

function printf(format, ...)
  _print(string.format(format, ...))
end

local function formatted(v)
  if type(v) == "string" then return "'" .. v .. "'" end
  return tostring(v)
end

function printTable(t, prefix, seen)
  prefix = prefix or ""
  seen = seen or {}
  seen[t] = true
  for k, v in pairs(t) do
    if type(v) == "table" then
      print(string.format("%s[%s] %s = %s{", prefix, type(k), formatted(k), tostring(v)))
      if seen[v] then
        print(prefix .. "    #Reference to parent table#")
      else
        printTable(v, prefix .. "    ", seen)
      end
      print(prefix .. "}")
    else
      print(string.format("%s[%s] %s = [%s] %s", prefix, type(k), formatted(k), type(v), formatted(v)))
    end
  end
  seen[t] = nil
end

function make(_table, ...)
  local t = _table
  for i = 1, select("#", ...) do
    local key = select(i, ...)
    if t[key] == nil then t[key] = {} end
    t = t[key]
  end
  return t
end

function starts_with(str, start)
  return str:sub(1, #start) == start
end

function ends_with(str, ending)
  return ending == "" or str:sub(-#ending) == ending
end

function round(num, numDecimalPlaces)
  local mult = 10 ^ (numDecimalPlaces or 0)
  return math.floor(num * mult + 0.5) / mult
end

-- Every name "game" does not hold runs the operation of that name.
game.mt = {
  __index = function(_, key)
    return function(...) return game.execOperation(key, ...) end
  end,
}
setmetatable(game, game.mt)

game.op = {}
setmetatable(game.op, game.mt)
if rawget(game.const, "operations") then
  for k in pairs(game.const.operations) do
    if not starts_with(k, "val_") then
      local ok, flags = pcall(game.getOperationFlags, k)
      if ok and bit.band(flags, 0x1) ~= 0 then
        game.op[k] = function(...) return game.execOperation(k, 0, ...) end
      end
    end
  end
end
game.op.make_default = function()
  for k, v in pairs(game.op) do
    if k ~= "make_default" then
      if rawget(game, k) ~= nil then print("WARNING, overwritting game." .. tostring(k)) end
      rawset(game, k, v)
    end
  end
end

game.regMt = {
  __index = function(t, key) return game.getReg(rawget(t, "typeId"), key) end,
  __newindex = function(t, key, value) game.setReg(rawget(t, "typeId"), key, value) end,
}
game.gvarMt = {
  __index = function(_, key) return game.getGvar(key) end,
  __newindex = function(_, key, value) game.setGvar(key, value) end,
}
game.reg = setmetatable({typeId = 0}, game.regMt)
game.sreg = setmetatable({typeId = 1}, game.regMt)
game.preg = setmetatable({typeId = 2}, game.regMt)
game.gvar = setmetatable({}, game.gvarMt)

game.const.mt = {
  __index = function(t, key)
    for _, v in pairs(t) do
      if type(v) == "table" and rawget(v, key) ~= nil then return v[key] end
    end
    return nil
  end,
}
setmetatable(game.const, game.const.mt)

game.script = setmetatable({}, {
  __index = function(t, key)
    local number = game.getScriptNo(key)
    if number then rawset(t, key, number) end
    return number
  end,
})

vector3 = {}
vector3.prototype = {x = 0, y = 0, z = 0}
vector3.mt = {}
local vecAxes = {"x", "y", "z"}

function vector3.new(obj)
  local v = setmetatable({}, vector3.mt)
  if obj then
    rawset(v, "x", obj.x or obj[1])
    rawset(v, "y", obj.y or obj[2])
    rawset(v, "z", obj.z or obj[3])
  end
  return v
end

local function asVector(a)
  if type(a) == "number" then return vector3.new({a, a, a}) end
  return a
end

function vector3.prototype:len() return math.sqrt(self.x * self.x + self.y * self.y + self.z * self.z) end
function vector3.prototype:dist(vec2) return (self - vec2):len() end
function vector3.prototype:dot(vec2) return self.x * vec2.x + self.y * vec2.y + self.z * vec2.z end
function vector3.prototype:cross(vec2)
  return vector3.new({self.y * vec2.z - self.z * vec2.y, self.z * vec2.x - self.x * vec2.z,
                      self.x * vec2.y - self.y * vec2.x})
end
function vector3.prototype:unit() return self / self:len() end
function vector3.prototype:lerp(goal, alpha) return self + (goal - self) * alpha end

vector3.mt.__index = function(t, key)
  if type(key) == "number" and vecAxes[key] then return rawget(t, vecAxes[key]) or 0 end
  return vector3.prototype[key]
end
vector3.mt.__newindex = function(t, key, value)
  if type(key) == "number" and vecAxes[key] then rawset(t, vecAxes[key], value) else rawset(t, key, value) end
end
vector3.mt.__add = function(a, b) return vector3.new({a.x + b.x, a.y + b.y, a.z + b.z}) end
vector3.mt.__sub = function(a, b) return vector3.new({a.x - b.x, a.y - b.y, a.z - b.z}) end
vector3.mt.__mul = function(a, b)
  a, b = asVector(a), asVector(b)
  return vector3.new({a.x * b.x, a.y * b.y, a.z * b.z})
end
vector3.mt.__div = function(a, b)
  a, b = asVector(a), asVector(b)
  return vector3.new({a.x / b.x, a.y / b.y, a.z / b.z})
end
vector3.mt.__eq = function(a, b) return a.x == b.x and a.y == b.y and a.z == b.z end

game.rotation = {}
game.rotation.prototype = {s = vector3.new({1, 0, 0}), f = vector3.new({0, 1, 0}), u = vector3.new({0, 0, 1})}
game.rotation.mt = {__index = game.rotation.prototype}

local function filledAxis(v, axis)
  local out = vector3.new(v or {})
  for _, name in ipairs(vecAxes) do
    if rawget(out, name) == nil then rawset(out, name, axis[name]) end
  end
  return out
end

function game.rotation.new(obj)
  local r = obj and tableRecursiveCopy(obj) or {}
  r.s = filledAxis(r.s, game.rotation.prototype.s)
  r.f = filledAxis(r.f, game.rotation.prototype.f)
  r.u = filledAxis(r.u, game.rotation.prototype.u)
  return setmetatable(r, game.rotation.mt)
end

function game.rotation.prototype:rotX(angle)
  local a = math.rad(angle)
  local f, u = self.f, self.u
  self.f = u * math.sin(a) + f * math.cos(a)
  self.u = u * math.cos(a) - f * math.sin(a)
end
function game.rotation.prototype:rotY(angle)
  local a = math.rad(angle)
  local s, u = self.s, self.u
  self.s = s * math.cos(a) - u * math.sin(a)
  self.u = s * math.sin(a) + u * math.cos(a)
end
function game.rotation.prototype:rotZ(angle)
  local a = math.rad(angle)
  local s, f = self.s, self.f
  self.s = f * math.sin(a) + s * math.cos(a)
  self.f = f * math.cos(a) - s * math.sin(a)
end
function game.rotation.prototype:rotate(rotVec3)
  if rotVec3.z then self:rotZ(rotVec3.z) end
  if rotVec3.x then self:rotX(rotVec3.x) end
  if rotVec3.y then self:rotY(rotVec3.y) end
end
function game.rotation.prototype:getRot()
  local f = self.f
  local yaw = -math.deg(math.atan2(f.x, f.y))
  local pitch = math.deg(math.atan2(f.z, math.sqrt(f.x * f.x + f.y * f.y)))
  local turned = game.rotation.new()
  turned:rotate({z = yaw, x = pitch})
  local c = self.u:dot(turned.u) / (self.u:len() * turned.u:len())
  c = math.max(-1, math.min(1, c))
  return vector3.new({x = pitch, y = math.deg(math.acos(c)), z = yaw})
end

game.pos = {}
game.pos.prototype = {o = vector3.new(), rot = game.rotation.new()}
game.pos.mt = {__index = game.pos.prototype}

function game.pos.new(obj)
  local p = obj and tableRecursiveCopy(obj) or {}
  p.o = vector3.new(p.o or {})
  p.rot = game.rotation.new(p.rot)
  return setmetatable(p, game.pos.mt)
end

for _, name in ipairs({"getRot", "rotX", "rotY", "rotZ", "rotate"}) do
  game.pos.prototype[name] = function(self, ...) return self.rot[name](self.rot, ...) end
end
local function moveAlong(self, axis, val)
  local a = self.rot[axis]
  self.o = self.o + a * (val / a:len())
end
function game.pos.prototype:moveX(val) moveAlong(self, "s", val) end
function game.pos.prototype:moveY(val) moveAlong(self, "f", val) end
function game.pos.prototype:moveZ(val) moveAlong(self, "u", val) end
function game.pos.prototype:move(val)
  if val.x then self:moveX(val.x) end
  if val.y then self:moveY(val.y) end
  if val.z then self:moveZ(val.z) end
end
function game.pos.prototype:dist(pos2) return self.o:dist(pos2.o) end
function game.pos.prototype:isBehind(pos2) return game.position_is_behind_position(self, pos2) end
