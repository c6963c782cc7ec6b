Zep [
	Title: "forming and joining text while a collection moves the values formed"
	Purpose: {
		Forming a block, molding it, turning it into a string and joining a
		text onto another grow the text they write; growing it to the big
		series size always collects, and a collection may empty a sparse node
		frame into the others, renumbering the nodes in it. The values being
		formed, and the text being joined, must be read where they moved.
	}
]

cycles: does [system/state/GC/nodes-cycles]
fill: func [n /local b] [b: make block! n loop n [append b make block! 0] b]

big: 2200000
long-text: func [] [head insert/dup make string! big #"x" big]
numbers: func [/local b] [b: make block! 300000 repeat i 300000 [append b 1000000 + i] b]

; The expected texts are made with the collector off.
recycle/off
joined: append make string! 2100000 numbers
spaced: make string! 2500000
repeat i 300000 [if i > 1 [append spaced #" "] append spaced 1000000 + i]
molded: rejoin ["[" spaced "]"]
recycle/on

; Each case: what makes the value v, the forming and the text it must give.
foreach [maker edit expected] [
	[numbers] [to string! v] [joined]
	[reduce [long-text]] [append copy "" v] [long-text]
	[reduce [long-text]] [to string! v] [long-text]
	[reduce [numbers]] [append copy "" v] [spaced]
	[numbers] [form v] [spaced]
	[reduce ["a" numbers]] [form v] [rejoin ["a " spaced]]
	[reduce [long-text 1]] [form v] [rejoin [long-text " 1"]]
	[numbers] [mold v] [molded]
	[reduce [numbers]] [mold v] [rejoin ["[" molded "]"]]
	[reduce [numbers]] [mold/only v] [molded]
	[reduce [long-text]] [mold/only v] [mold long-text]
	[reduce [make object! [t: long-text] 1]] [form v] [rejoin [form v/1 " 1"]]
	[reduce [numbers make map! [k 1]]] [form v] [rejoin [spaced " " form v/2]]
	[to paren! numbers] [mold v] [rejoin ["(" spaced ")"]]
][
	moved: 0
	repeat k 7 [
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
