Zep [Title: "Sorting with a comparison function"]
seed: 12345
numbers: make block! 0
repeat i 200000 [
    seed: seed * 1103 + 12345 // 1000003
    append numbers seed
]
sorted: sort/compare numbers func [a b] [a < b]
print pick sorted 1
print pick sorted length? sorted
