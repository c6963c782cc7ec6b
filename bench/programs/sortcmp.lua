local seed = 12345
local numbers = {}
for i = 1, 200000 do
  seed = (seed * 1103 + 12345) % 1000003
  numbers[#numbers + 1] = seed
end
table.sort(numbers, function(a, b) return a < b end)
print(numbers[1])
print(numbers[#numbers])
