local parts = {}
for i = 1, 200000 do
  parts[#parts + 1] = "key" .. i .. "=value" .. (i * 7) .. ";"
end
local text = table.concat(parts)
local pairs, total, position = 0, 0, 1
while true do
  local equals = string.find(text, "=", position, true)
  if not equals then break end
  local key = string.sub(text, position, equals - 1)
  local finish = string.find(text, ";", equals + 1, true)
  local value = string.sub(text, equals + 1, finish - 1)
  pairs = pairs + 1
  total = total + #value
  position = finish + 1
end
print(#text)
print(pairs)
print(total)
