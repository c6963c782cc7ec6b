a = [i * 7 % 200003 for i in range(1, 400001)]
b = [i * 13 % 300007 for i in range(1, 400001)]


def unique(items):
    return list(dict.fromkeys(items))


sa, sb = set(a), set(b)
print(len(unique(a)))
print(len(unique(a + b)))
print(len(unique([x for x in a if x in sb])))
print(len(unique([x for x in a if x not in sb])))
print(len(unique([x for x in a if x not in sb] + [x for x in b if x not in sa])))
