local parts = {}
for i = 1, 300000 do
  local half = (i % 2 == 0) and tostring(i // 2) or tostring(i / 2)
  parts[#parts + 1] = table.concat({"item", half, "of", tostring(i)}, " ")
end
print(#table.concat(parts))
