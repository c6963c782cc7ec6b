Zep [Title: "Method calls through a path"]
counter: make object! [
    total: 0
    add: func [step] [total: total + step]
]
repeat i 4000000 [counter/add 3]
print counter/total
