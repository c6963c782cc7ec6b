local total = 0.0
for i = 1, 3000000 do total = total + i end
print(string.format("%.1f", total))
