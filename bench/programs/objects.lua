local Point = {}
Point.__index = Point
local function new_point(x, y) return setmetatable({x = x, y = y}, Point) end
local total = 0
for i = 1, 1600000 do
  local p = new_point(i, i * 2)
  total = total + p.x + p.y
end
print(string.format("%.1f", total))
