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

; Exits and error values in a reaction are reported as raised errors; the
; other reactions of the change still run, in their order.
clear-reactions
log: copy []
react/later [append log 1 if r/a > 10 [break]]
react/later [append log 2 if r/a > 10 [make error! "boom"]]
react/later [append log 3 r/b: r/a - 1]
react/later [append log 4 if r/b > 10 [return 0]]
r/a: 20
probe log
probe r/b
print "--"

; A failing reaction of each kind: a word with no value, a linked function,
; a relation whose result goes to a word.
clear-reactions
react/later [r/b: r/a + no-such-word]
react/link/later func [from to] [to/total: from/a + "x"] [r s]
attempt [relate x: [r/a + "y"]]
r/a: 5
probe reduce [r/b s/total]

; A traced change shows the user's code only, reactions included.
clear-reactions
react/later [s/total: r/a * 10]
react/later [r/b: s/total + 1]
events: copy []
tracer: func [event code offset value ref frame] [append events event]
do/trace [r/a: 8] :tracer
probe events
probe reduce [r/a r/b s/total]

; An error leaving a reaction's store (the target's own handler refuses
; the value) empties the queue and goes on to the change's caller.
clear-reactions
o: make reactor! [
	s: 1 x: 0
	on-change*: func [w old new] [
		if all [w = 'x new > 5] [cause-error 'script 'invalid-arg reduce [new]]
		system/reactivity/check/only self w
	]
	relate x: [s * 2]
]
e: try [o/s: 10]
print [e/id e/arg1 e/where mold e/near]
probe system/reactivity/queue
o/s: 2
probe o/x

; The debug switch traces changes, stops and clears.
clear-reactions
system/reactivity/debug?: true
r/a: 4
stop-reactor r
clear-reactions
system/reactivity/debug?: false
