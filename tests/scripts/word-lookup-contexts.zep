Zep [
	Title: "Words of several contexts read in turn, and exits through nested receivers"
]

; one spelling, four contexts: the global word, two objects' fields and a
; function's argument, read alternately within one body
v: 1000
a: make object! [
	v: 10
	add: func [step] [v: v + step]
	mix: func [v] [v * 100 + b/v]
]
b: make object! [
	v: 20
	sum: func [w] [v + w + a/v]
]
expect 13 [a/add 3]
expect 16 [a/add 3]
expect 536 [b/sum 500]
expect 720 [a/mix 7]
expect 1000 [v]
; a loop over methods of both objects: each pass reads every context
total: 0
repeat i 50 [total: total + (a/add 1) + (b/sum i) + a/mix i]
expect 66 [a/v]
expect 134925 [total]
expect 1000 [v]

; the same while collections move buffers in between the reads
c: make object! [
	n: 0
	bump: func [m] [n: n + m recycle n + m]
]
expect 4 [c/bump 2]
expect 6 [loop 3 [c/bump 1]]
expect 5 [c/n]

; a recursive method: each activation reads its own argument and the field
d: make object! [
	depth: 0
	down: func [k] [depth: depth + 1 either k = 0 [depth] [down k - 1]]
]
expect 6 [d/down 5]
expect 12 [d/down 5]

; return from inside loops inside try and catch, and the other way round
f1: func [x] [try [catch [loop 3 [repeat i 5 [if i = x [return i * 10]]]]] 0]
expect 40 [f1 4]
expect 0 [f1 9]
f2: func [x] [loop 2 [repeat i 4 [try [catch [if i = x [return x]]]]] -1]
expect 3 [f2 3]
expect -1 [f2 7]
; break and continue through try and catch end or skip the loop's pass
expect 3 [n: 0 repeat i 10 [try [catch [if i > 3 [break] n: n + 1]]] n]
expect 5 [n: 0 repeat i 10 [catch [try [if even? i [continue]]] n: n + 1] n]
; a throw inside a loop inside a function is caught outside it
f3: func [] [loop 5 [repeat i 3 [if i = 2 [throw i]]] 0]
expect 2 [catch [f3]]
; try/all turns a return that would cross it into an error
f4: func [] [e: try/all [return 1] e/id]
expect 'return [f4]
; the exits leave the stack as it was: a later call sees its own arguments
f5: func [p q] [catch [try [return p - q]]]
expect 4 [f5 7 3]
expect [4 -4] [reduce [f5 7 3 f5 3 7]]
