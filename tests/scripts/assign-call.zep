Zep [
	Title: "Assignments whose value is a call, a word, a path or a paren"
	Purpose: {A set-word whose value is no plain expression takes its value
	by the value's first cell, in the set-word's frame, without the general
	dispatch. Values, change handlers, exits, errors with where and near,
	tracing and the stack overflow depth must be those of the general
	assignment.}
]

; Values by callee kind, as an expression's value, pushed by reduce,
; chained, and with operators inside the arguments and after the call.
f: func [n] [n * 10]
ten: func [] [10]
b: [5 6 7]
expect [10 6 7 40 10 3 32] [reduce [
	y1: f 1
	y2: pick b 2
	y3: last b
	y4: f 2 + 2
	y5: f 1 + f 4 - 4
	y6: length? b
	y7: ten + 22
]]
expect [10 6 7 40 10 3 32] [reduce [y1 y2 y3 y4 y5 y6 y7]]
; Values that start with a word with a plain value (an operator that is
; not plain after it), a path, a paren.
o2: make object! [a: 3 m: func [n] [n + a]]
expect [13 3 8 9 4 10] [reduce [
	y1: 3 + f 1
	y2: o2/a
	y3: o2/m 5
	y4: (o2/m 6)
	y5: o2/a + (1)
	y6: (f 1)
]]
expect [13 3 8 9 4 10] [reduce [y1 y2 y3 y4 y5 y6]]
; A path error names the set-word's frame as where.
e: try [y: o2/nothing-here]
expect [unset-path y [y: o2/nothing-here]] [reduce [e/id e/where e/near]]
expect-error 'script 'no-value [y: undefined-word + 1]
expect 60 [a: c: f 6]
expect [60 60] [reduce [a c]]
g: func [] [r: f 7 r + 1]
expect 71 [g]
expect 70 [r]

; A word rebound between runs calls its new value.
body: [v: f 3]
expect 30 body
f: func [n] [n + 1]
expect 4 body
f: :length?
expect 3 [v: f b]

; An object field with a change handler gets it through the handler.
seen: copy []
o: make object! [
	x: 0
	on-change*: func [word old new] [append seen reduce [word old new]]
	set-x: func [v] [x: pick reduce [v] 1]
	set-plain: func [v] [x: v]
	set-path: func [b] [x: b/1]
]
o/set-x 5
o/set-plain 6
o/set-path [7]
expect [x: 0 5 x: 5 6 x: 6 7] [seen]
expect 7 [o/x]

; Exits met inside the value leave without assigning.
y: 'kept
h: func [] [y: return 5 99]
expect 5 [h]
expect 'kept [y]
expect 2 [n: 0 loop 3 [n: n + 1 if n = 2 [y: break]] n]
expect 'kept [y]
k: func [] [y: exit]
expect unset! [type? k]
expect 'kept [y]

; Errors: no value, an argument refused, raised in a function's body.
nothing: func [] [exit]
e: try [y: nothing]
expect [need-value y [y: nothing]] [reduce [e/id e/where e/near]]
e: try [y: pick 1 2]
expect [expect-arg pick [y: pick 1 2]] [reduce [e/id e/where e/near]]
inner: func [] [z: pick 1 2]
e: try [inner]
expect [expect-arg pick [z: pick 1 2]] [reduce [e/id e/where e/near]]

; Traced, the assignment shows its set event after the call returns.
events: copy []
tracer: func [event code offset value ref frame] [
	if find [open call return set] event [append events event]
]
do/trace [y: pick [5 6] 2] :tracer
expect [open call return set] [events]
expect 6 [y]

; Recursion through assignments still ends in stack-overflow.
deep: func [n] [y: deep n + 1]
expect-error 'internal 'stack-overflow [deep 1]
