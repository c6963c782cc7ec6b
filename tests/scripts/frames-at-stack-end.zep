Zep [
	Title: "Frames of conditionals and operators at the end of the stack"
	Purpose: {A conditional whose chosen block runs in its frame, and an
	operator whose right operand must be evaluated, mark their frames in
	the room found once before anything is pushed. Recursion through them
	must overflow exactly where the general call overflows, whatever the
	stack's end falls on, and leave the interpreter working.}
]

; Each pass adds a local, which moves where the stack's end falls within a
; level of the recursion. A paren condition takes the general call's
; frame and pushes; a pair as the left operand takes the general operator
; call.
repeat k 6 [
	locals: copy [/local]
	repeat j k [append locals to word! rejoin ["l" j]]
	reached: 0
	f: func compose [n (locals)] [reached: n either n > 0 [(f n + 1)] [0]]
	expect-error 'internal 'stack-overflow [f 1]
	short-either: reached
	f: func compose [n (locals)] [reached: n either (n > 0) [(f n + 1)] [0]]
	expect-error 'internal 'stack-overflow [f 1]
	expect short-either [reached]
	g: func compose [n p (locals)] [reached: n n + (g n + 1 p)]
	expect-error 'internal 'stack-overflow [g 1 1x1]
	short-op: reached
	g: func compose [n p (locals)] [reached: n p + (g n + 1 p)]
	expect-error 'internal 'stack-overflow [g 1 1x1]
	expect short-op [reached]
	expect 55 [fib: func [n] [either n < 2 [n] [(fib n - 1) + (fib n - 2)]] fib 10]
]

; Results, exits and errors through both frames.
ffib: func [n [float!]] [either n < 2.0 [n] [(ffib n - 1.0) + (ffib n - 2.0)]]
expect 610.0 [ffib 15.0]
down: func [x] [either x > 0 [(x - 1) + (down x - 1)] [return 100]]
expect 103 [down 3]
expect 7 [loop 2 [either true [1 + (break/return 7)] [0]]]
e: try [1 + (undefined-word)]
expect [no-value + [undefined-word]] [reduce [e/id e/where e/near]]
h: func [x] [x + (x * "a")]
e: try [h 2]
expect [expect-arg * [x * "a"]] [reduce [e/id e/where e/near]]
e: try [either 1 < 2 [(h 2)] [0]]
expect [expect-arg * [x * "a"]] [reduce [e/id e/where e/near]]
