Zep [
	Title: "Paths that pick from blocks and maps"
	Purpose: {A path read through blocks by integers, maps by keys (each
	given as the element or a get-word's value) and object fields gives
	what the general path walk gives, which tracing forces: the element,
	none past a block's ends or for a missing key, the same errors, and a
	function element called with its arguments.}
]

b: [10 20 [30 40] "s"]
double: func [x] [x * 2]
fs: reduce [:double]
i: 2
nope: none
o: make object! [v: b]
u: reduce [()]
t: tail b
m: make map! [a 1 "k" 2 3 [x 9] b 4]
remove/key m 'b
k: "K"
m2: make map! [a 1]
put m2 'A 5
remove/key m2 'a
quiet: func [event code offset value ref frame] []

; Each case as a statement, an assigned value, an operand and an argument.
foreach code [
	[b/1] [b/4] [b/0] [b/5] [b/-1] [b/:i] [b/3/2] [b/3/3] [b/3/:i]
	[t/-1] [t/1] [o/v/3/1] [fs/1 21] [type? u/1] [b/(1 + 1)]
	[x: b/2] [b/3/1 + 1] [double b/2] [reduce [b/1 o/v/2]]
	[m/a] [m/A] [m/:k] [m/3/2] [m/b] [m/zz] [m/3/x] [o/v/3] [m2/a]
	[b/:nope] [b/3/x] [b/1/2] [u/1/1] [b/1.5] [b/:undefined-word]
	[m/:undefined-word] [m/a/1]
][
	plain: try code
	traced: try [do/trace code :quiet]
	either error? :plain [
		expect true [error? :traced]
		expect reduce [plain/id plain/arg1 plain/arg2] [
			reduce [traced/id traced/arg1 traced/arg2]
		]
	][
		expect mold/all :traced [mold/all :plain]
	]
]

; The element is read as the block holds it when the read happens.
c: copy [1 2 3]
f: func [] [c/2]
expect 2 [f]
poke c 2 'two
expect 'two [f]
remove/part c 3
expect none [f]

; Sets through paths: the same result, the same data afterwards and the
; same errors, plain and traced. Each case runs on fresh data.
fresh: does [
	b: copy/deep [1 2 [3 4] "s"]
	nb: next b
	t: tail b
	m: make map! [k [1 2] n 5]
	o: make object! [v: copy [1 2] w: m]
	i: 2
]
foreach code [
	[b/2: 5] [b/:i: 'x] [b/3/1: 'z] [nb/-1: 'first] [t/-1: 'last]
	[m/k/2: 'y] [o/v/1: 'q] [o/w/k/1: 0] [o/v/:i: 9]
	[b/9: 1] [b/0: 1] [b/-1: 7] [t/1: 0] [b/:nope: 1] [b/4/1: #"S"]
	[m/zz/1: 1] [o/missing/1: 1]
	[b/2: i + 1 * 3] [b/:i: b/1] [reduce [b/1: 7 b/2: 'x]] [(b/2: 5)]
	[b/1: x: 5] [b/1: 5 / 0] [b/1: o/v/2] [b/1: b/1: 3] [b/1:]
	[b/1: b/1 + double 3] [b/1: 1 b/2: b/2 * double 2 b/1: 4] [o/v/2: o/v/2 or double 4]
][
	fresh
	plain: try code
	after: mold/all reduce [b m o]
	fresh
	traced: try [do/trace code :quiet]
	either error? :plain [
		expect true [error? :traced]
		expect reduce [plain/id plain/arg1 plain/arg2] [
			reduce [traced/id traced/arg1 traced/arg2]
		]
	][
		expect mold/all :traced [mold/all :plain]
	]
	expect after [mold/all reduce [b m o]]
]

; A block with an owner hears of the change: the set takes the general way.
heard: copy []
r: make object! [
	data: copy [1 2 3]
	on-deep-change*: func [owner word target action new index part] [
		append heard action
	]
]
r/data/2: 'two
expect [1 two 3] [r/data]
expect true [not empty? heard]
