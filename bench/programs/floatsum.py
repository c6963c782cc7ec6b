total = 0.0
for i in range(1, 3000001):
    total = total + i
print(total)
