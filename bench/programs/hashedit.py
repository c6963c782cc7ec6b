h = list(range(1, 200001))
index = {v: k for k, v in enumerate(h)}
for i in range(200000):
    del index[h[i]]
    h[i] = i + 1000001
    index[h[i]] = i
found = sum(1 for i in range(200000) if (i + 1000001) in index)
g = []
for _ in range(200000):
    g[len(g):] = [1, 2]
print(found + len(g))
