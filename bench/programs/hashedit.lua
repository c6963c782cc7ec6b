local h, index = {}, {}
for i = 1, 200000 do h[i] = i; index[i] = i end
for i = 1, 200000 do
  index[h[i]] = nil
  h[i] = i + 1000000
  index[h[i]] = i
end
local found = 0
for i = 1, 200000 do if index[i + 1000000] then found = found + 1 end end
local g = {}
for _ = 1, 200000 do g[#g + 1] = 1; g[#g + 1] = 2 end
print(found + #g)
