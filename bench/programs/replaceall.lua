local parts = {}
for i = 1, 300000 do parts[i] = "ab-" end
local s = table.concat(parts)
s = s:gsub("%-", "+=+")
s = s:gsub("ab", "x")
print(#s)
print(s:sub(1, 12))
