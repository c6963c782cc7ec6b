class Point:
    def __init__(self, x, y):
        self.x = x
        self.y = y


total = 0
for i in range(1, 1600001):
    p = Point(i, i * 2)
    total = total + p.x + p.y
print(float(total))
