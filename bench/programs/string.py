parts = []
for i in range(3000000):
    parts.append("abc")
s = "".join(parts)
print(len(s))
