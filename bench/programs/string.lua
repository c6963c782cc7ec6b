local parts = {}
for i = 1, 3000000 do parts[#parts + 1] = "abc" end
local s = table.concat(parts)
print(#s)
