parts = []
for i in range(1, 200001):
    parts.append("key" + str(i) + "=value" + str(i * 7) + ";")
text = "".join(parts)
pairs = 0
total = 0
position = 0
while True:
    equals = text.find("=", position)
    if equals < 0:
        break
    key = text[position:equals]
    end = text.find(";", equals + 1)
    value = text[equals + 1:end]
    pairs = pairs + 1
    total = total + len(value)
    position = end + 1
print(len(text))
print(pairs)
print(total)
