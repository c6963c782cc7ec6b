Zep [Title: "A sum that leaves the integer range"]
sum: 0
repeat i 4000000 [sum: sum + i]
print sum
