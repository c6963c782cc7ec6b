Zep [Title: "A return, exit, break or continue leaves traced code as it leaves untraced code"]

; Handlers for every event, for none but the end of a block, and for calls
; only: a tracer runs as a function of its own, and must not take the exit
; that is on its way out of the block it is told about.
every: func [event code offset value ref frame] []
leaving: func [event code offset value ref frame] [[exit]]
calls: func [event code offset value ref frame] [[call return]]

cases: [
	[f: func [x] [if x > 2 [return x * 2] x]  f 3]
	[f: func [x] [either x > 2 [return 9] [2] 1]  f 3]
	[f: func [] [loop 2 [return 9] 1]  f]
	[f: func [] [do [return 9] 1]  f]
	[f: func [] [(return 9) 1]  f]
	[f: func [] [if true [exit] 1]  type? f]
	[f: func [/local n] [n: 0 loop 5 [n: n + 1 if n = 3 [break]] n]  f]
	[collect [foreach x [1 2 3 4] [if even? x [continue] keep x]]]
	[collect [repeat i 4 [keep either i > 2 [do [break/return i]] [i]]]]
	[f: func [x] [if x > 0 [return f x - 1] 0]  f 5]
]
foreach code cases [
	set/any 'plain do code
	foreach handler reduce [:every :leaving :calls :system/tools/profiler] [
		set/any 'traced do/trace code :handler
		unless strict-equal? get/any 'plain get/any 'traced [
			assert-failed "under do/trace" code get/any 'plain get/any 'traced
		]
	]
]

; The debugger's handler sees every event, shown or not; the tracer's
; display goes to the output file.
f: func [x] [if x > 2 [return x * 2] x]
r: none
debug/later [r: f 3]
expect 6 [r]
expect 6 [trace [f 3]]

; The tracer's indentation comes back to the first level after each
; statement, however the statement was left.
g: func [] [catch [loop 2 [throw 7]]]
trace [f 3 loop 2 [break] attempt [1 / 0] g]
