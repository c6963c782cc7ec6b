Zep [Title: "Hashed block edited in place"]
b: make block! 200000
repeat i 200000 [append b i]
h: make hash! b
repeat i 200000 [change at h i i + 1000000]
found: 0
repeat i 200000 [if find h i + 1000000 [found: found + 1]]
g: make block! 0
loop 200000 [change tail g [1 2]]
print found + length? g
