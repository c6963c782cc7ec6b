Zep [
	Title: "loop and repeat called from code, with the exits that leave them"
	Purpose: {An integer count runs the passes at once; a float count, no
	pass at all, and every exit through them give what the entry gives.}
]

; Counts: integers, floats truncated, none or below one.
cases: [
	[n: 0 loop 3 [n: n + 1] n] 3
	[n: 0 loop 2.9 [n: n + 1] n] 2
	[n: 0 repeat i 2.9 [n: n + i] n] 3
	[n: 0 repeat i -1.5 [n: n + 1] n] 0
	[loop 0 [1]] none
	[repeat i -3 [1]] none
	[loop 2 [3]] 3
	[repeat i 4 [i * 10]] 40
]
foreach [code result] cases [
	if word? result [result: none]
	expect result code
	f: func [] code
	expect result [f]
]
expect-error 'script 'out-of-range [loop 1.0e300 [1]]
expect-error 'script 'expect-arg [loop "3" [1]]

; break, break/return, continue and return through nested loops; the
; counter as the loops left it.
expect 3 [loop 5 [repeat i 10 [if i = 3 [break/return i]]]]
expect true [unset? repeat i 3 [if i > 0 [continue] 5]]
k: 0
expect 12 [repeat i 6 [if odd? i [continue] k: k + i]]
expect 6 [i]
find-in: func [limit] [loop 10 [repeat i limit [if i = 7 [return i]]] 0]
expect [7 0] [reduce [find-in 10 find-in 5]]
in-try: func [] [loop 2 [try [repeat i 3 [if i = 2 [return i * 100]]]] 0]
expect 200 [in-try]
caught: func [] [catch [loop 3 [repeat i 3 [if i = 2 [throw i]]]]]
expect 2 [caught]
e: try [loop 2 [repeat i 2 [undefined-word]]]
expect [no-value repeat] [reduce [e/id e/where]]

; A loop in a recursion ends in stack-overflow, as the entry's would.
deep-loop: func [n] [loop 1 [deep-loop n + 1]]
expect-error 'internal 'stack-overflow [deep-loop 1]
deep-repeat: func [n] [repeat i 1 [deep-repeat n + 1]]
expect-error 'internal 'stack-overflow [deep-repeat 1]
