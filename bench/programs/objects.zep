Zep [Title: "Objects made in a loop"]
point: make object! [x: 0 y: 0]
total: 0
repeat i 1600000 [
    p: make point [x: i y: i * 2]
    total: total + p/x + p/y
]
print total
