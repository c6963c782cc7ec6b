Zep [Title: "A chain of two reactions run by field changes"]
a: reactor [v: 0]
b: reactor [v: 0]
c: reactor [v: 0]
react [b/v: a/v + 1]
react [c/v: b/v * 2]
total: 0.0
repeat i 200000 [
    a/v: i
    total: total + c/v
]
print total
