import functools


def compare(a, b):
    return -1 if a < b else (1 if a > b else 0)


seed = 12345
numbers = []
for i in range(200000):
    seed = (seed * 1103 + 12345) % 1000003
    numbers.append(seed)
numbers.sort(key=functools.cmp_to_key(compare))
print(numbers[0])
print(numbers[-1])
