s = []
for i in range(1, 300001):
    half = i // 2 if i % 2 == 0 else i / 2
    s.append(" ".join(["item", str(half), "of", str(i)]))
print(len("".join(s)))
