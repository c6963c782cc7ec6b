Zep [
	Title: "Reactivity: what dump-reactions, the debug switch and failing reactions print"
]

dump-reactions
r: reactor [a: 1 b: 2]
s: reactor [total: 0]
react [r/b: r/a * 2]
relate x: [r/a + r/b]
react/link func [from to] [to/total: from/a + from/b + 1000000000 + 2000000000.0 + 3000000000.0] [r s]
dump-reactions

; A failing reaction prints its error and where it was, and the change goes on.
clear-reactions
react/later [r/b: r/a + "text with some length to show that the excerpt is cut at eighty characters"]
r/a: 3
print r/a

; The debug switch traces changes, stops and clears.
clear-reactions
system/reactivity/debug?: true
r/a: 4
stop-reactor r
clear-reactions
system/reactivity/debug?: false
