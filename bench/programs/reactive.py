# The same engine in Python: relations (source, field, reaction), a queue
# that keeps a reaction from running again while it is queued, drained last
# in first out.
relations = []
queue = []


def pending(source, reaction):
    return any(r[0] is source and r[1] is reaction for r in queue)


def check(source, field):
    for s, f, reaction in relations:
        if s is not source or f != field:
            continue
        if queue and pending(s, reaction):
            continue
        if queue:
            queue.append([s, reaction, False])
            continue
        queue.append([s, reaction, True])
        reaction()
        while queue:
            record = queue[-1]
            if record[2]:
                queue.pop()
            else:
                size = len(queue)
                record[1]()
                if size == len(queue):
                    queue.pop()
                else:
                    record[2] = True


class Reactor:
    def __init__(self, v):
        object.__setattr__(self, "v", v)

    def __setattr__(self, name, value):
        object.__setattr__(self, name, value)
        check(self, name)


a, b, c = Reactor(0), Reactor(0), Reactor(0)


def first():
    b.v = a.v + 1


def second():
    c.v = b.v * 2


relations.append((a, "v", first))
relations.append((b, "v", second))
first()
second()
total = 0.0
for i in range(1, 200001):
    a.v = i
    total = total + c.v
print(total)
