Zep [Title: "Set operations on integer blocks"]
a: make block! 400000
b: make block! 400000
repeat i 400000 [append a i * 7 % 200003 append b i * 13 % 300007]
print length? unique a
print length? union a b
print length? intersect a b
print length? exclude a b
print length? difference a b
