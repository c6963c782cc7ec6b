Zep [
	Title: "Operators whose right operand needs evaluating after plain operands"
	Purpose: {A statement of a body, loop or paren that starts as a plain
	expression and meets an operator whose right operand needs evaluating
	(`t: t + (f 1)`, `n + 1 + g 2`) goes on from where its plain attempt
	stopped. Values, overflow to float, change handlers, exits, errors with
	where and near and the stack overflow depth must be the general ones.}
]

one: func [] [1]
twice: func [x] [x * 2]
t: 10
u: 2.5
big: 2147483647
; Each body as a function body, a loop body and a paren.
cases: [
	[t + (one)] 11
	[t + 1 + (one)] 12
	[t: t + (one)] 11
	[t: t + 2 * (one) + twice 3] 18
	[t + twice 1] 12
	[u * (one) + twice 1] 4.5
	[big + (one)] 2147483648.0
	[5 - (one) - (one)] 3
	[t + (one) t + (one) + (one)] 12
]
foreach [body expected] cases [
	f: func [] body
	t: 10
	expect expected [f]
	t: 10
	expect expected [loop 1 body]
	t: 10
	expect expected [do head insert/only copy [] to paren! body]
]
expect false [f: func [] [t < (one)] t: 10 f]
expect 11 [f: func [] [t: 10 t: t + (one)] f]
expect 11 [t]

; A field with a change handler is set through it.
seen: copy []
o: make object! [
	v: 1
	on-change*: func [w old new] [append seen reduce [w old new]]
	bump: func [] [v: v + (one)]
]
o/bump
expect [v: 1 2] [seen]

; Exits in the operand leave without assigning.
t: 'kept
r: func [] [t: t + (return 5) 99]
t: 1
expect 5 [r]
expect 1 [t]
expect 3 [n: 0 loop 5 [n: n + 1 if n = 3 [break] n: n + (0)] n]

; Errors name the operator and the statement.
g: func [] [s: "a" s + (one)]
e: try [g]
expect [expect-arg + [s + (one)]] [reduce [e/id e/where e/near]]
h: func [] [n: 1 n: n + (make error! "boom")]
e: try [h]
expect [expect-arg + [n: n + (make error! "boom")]] [reduce [e/id e/where e/near]]

; Recursion through the operand overflows as the general evaluation does.
deep: func [n] [n + (deep n + 1)]
e: try [deep 1]
expect 'stack-overflow [e/id]
