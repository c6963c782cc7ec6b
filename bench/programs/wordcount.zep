Zep [Title: "Counting words into a map"]
names: ["alpha" "beta" "gamma" "delta" "epsilon" "zeta" "eta" "theta" "iota" "kappa" "lambda"]
words: make block! 0
repeat i 160000 [append words names]
counts: make map! []
foreach w words [
    n: select counts w
    put counts w either n [n + 1] [1]
]
print select counts "kappa"
print length? words
