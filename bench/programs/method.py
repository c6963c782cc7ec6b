class Counter:
    def __init__(self):
        self.total = 0

    def add(self, step):
        self.total = self.total + step


counter = Counter()
for i in range(4000000):
    counter.add(3)
print(counter.total)
