Zep [
	Title: "Paths that pick from blocks"
	Purpose: {A path read through blocks by integers (or get-words naming
	integers), alone or mixed with object fields, gives what the general
	path walk gives, which tracing forces: the element, none past either
	end, the same errors, and a function element called with its
	arguments.}
]

b: [10 20 [30 40] "s"]
double: func [x] [x * 2]
fs: reduce [:double]
i: 2
nope: none
o: make object! [v: b]
u: reduce [()]
t: tail b
quiet: func [event code offset value ref frame] []

; Each case as a statement, an assigned value, an operand and an argument.
foreach code [
	[b/1] [b/4] [b/0] [b/5] [b/-1] [b/:i] [b/3/2] [b/3/3] [b/3/:i]
	[t/-1] [t/1] [o/v/3/1] [fs/1 21] [type? u/1] [b/(1 + 1)]
	[x: b/2] [b/3/1 + 1] [double b/2] [reduce [b/1 o/v/2]]
	[b/:nope] [b/3/x] [b/1/2] [u/1/1] [b/1.5] [b/:undefined-word]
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
