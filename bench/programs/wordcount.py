names = ["alpha", "beta", "gamma", "delta", "epsilon", "zeta", "eta", "theta", "iota", "kappa", "lambda"]
words = []
for i in range(160000):
    words.extend(names)
counts = {}
for w in words:
    n = counts.get(w)
    counts[w] = n + 1 if n else 1
print(counts["kappa"])
print(len(words))
