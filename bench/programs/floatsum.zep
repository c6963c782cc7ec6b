Zep [Title: "A sum that leaves the integer range"]
sum: 0
repeat i 3000000 [sum: sum + i]
print sum
