s = "ab-" * 300000
s = s.replace("-", "+=+")
s = s.replace("ab", "x")
print(len(s))
print(s[:12])
