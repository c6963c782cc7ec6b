Zep [Title: "Counting loop"]
i: 0
while [i < 6000000] [i: i + 1]
print i
