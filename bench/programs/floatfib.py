def ffib(n):
    return n if n < 2.0 else ffib(n - 1.0) + ffib(n - 2.0)
print(int(ffib(32.0)))
