Zep [
	Title: "forming and molding a path while a collection moves it"
	Purpose: {
		Writing a path's elements grows the text they are written into;
		growing it to the big series size always collects, and a collection
		may empty a sparse node frame into the others, renumbering the nodes
		of the path and of its elements. Each element must be read from
		where the path moved.
	}
]

cycles: does [system/state/GC/nodes-cycles]
fill: func [n /local b] [b: make block! n loop n [append b make block! 0] b]

big: 2200000
long-text: func [] [head insert/dup make string! big #"x" big]
numbers: func [/local b] [b: make block! 300000 repeat i 300000 [append b 1000000 + i] b]

; The expected texts are made with the collector off.
recycle/off
spaced: make string! 2500000
repeat i 300000 [if i > 1 [append spaced #" "] append spaced 1000000 + i]
molded: rejoin ["[" spaced "]"]
long: long-text
recycle/on

; Each case: what makes the path v, the text written and the text it must give.
foreach [maker edit expected] [
	[to path! reduce [long-text 'b]] [form v] [rejoin [long "/b"]]
	[to path! reduce ['a long-text]] [mold v] [rejoin ["a/" mold long]]
	[to path! reduce ['a numbers 'c]] [mold v] [rejoin ["a/" molded "/c"]]
	[to path! reduce ['a numbers 'c]] [form v] [rejoin ["a/" spaced "/c"]]
	[to set-path! reduce [long-text numbers]] [mold v] [rejoin [mold long "/" molded ":"]]
	[to get-path! reduce ['a numbers]] [mold v] [rejoin [":a/" molded]]
	[to lit-path! reduce ['a long-text]] [mold v] [rejoin ["'a/" mold long]]
	[reduce [to path! reduce ['a numbers]]] [mold v] [rejoin ["[a/" molded "]"]]
][
	moved: 0
	repeat k 5 [
		recycle/off
		g1: fill 20000
		v: do maker
		g2: fill 20000
		recycle/on
		g1: g2: none
		loop k + 2 [recycle]
		before: cycles
		r: do edit
		moved: moved + cycles - before
		expect true [r == do expected]
	]
	expect true [moved > 0]
]
