Zep [
	Title: "edits that go on after a collection moved the nodes they work with"
	Purpose: {
		A collection in the middle of an edit may empty a sparse node frame
		into the others, renumbering the nodes in it. An image's channel
		assignment tells the image's owner first, and the handler may
		collect; a text edit grows its target or forms values, and a large
		allocation collects. Either way the edit must go on with its values
		where they moved.
	}
]

cycles: does [system/state/GC/nodes-cycles]
fill: func [n /local b] [b: make block! n loop n [append b make block! 0] b]

; ---- An image's channels set while the owner's handler collects ----------

; Each case: the channel, the binary given and what the channel reads back.
foreach [channel given expected] [
	rgb #{0A0B0C0D0E0F} #{0A0B0C0D0E0F}
	alpha #{1020} #{1020}
	argb #{FF010203FF040506} #{FF010203FF040506}
][
	; The image, its owner and the binary are made between two runs of
	; garbage, so that their node frame is nearly empty once it is gone.
	recycle/off
	g1: fill 20000
	o: make object! [
		img: make image! 2x1
		armed: false
		moved: 0
		on-deep-change*: func [owner word target action new index part /local before] [
			if armed [
				armed: false
				g1: g2: none
				before: cycles
				loop 12 [recycle]
				moved: cycles - before
			]
		]
	]
	v: copy given
	g2: fill 20000
	recycle/on
	o/armed: true
	do reduce [to set-path! reduce ['o 'img channel] 'v]
	expect true [o/moved > 0]
	expect expected [do reduce [to path! reduce ['o 'img channel]]]
	expect given [v]
]

; ---- Text edits whose growing or forming collects --------------------------

; Growing a text past the largest frame makes a big series, which always
; collects first. Which collection finds the frame of the values sparse and
; stable enough to empty depends on the collections before it: each edit
; runs after a varying number of them, and must see a move at least once.
big: 2200000
long-text: func [] [head insert/dup make string! big #"x" big]
numbers: func [/local b] [b: make block! 300000 repeat i 300000 [append b 1000000 + i] b]
formed: append make string! 2100000 numbers

; Each case: what makes the value v, the edit and the text it must give.
foreach [maker edit expected] [
	[long-text] [append copy "" v] [long-text]
	[long-text] [head insert copy "" v] [long-text]
	[to tag! long-text] [append copy "" v] [rejoin ["<" long-text ">"]]
	[numbers] [append copy "" v] [formed]
	[numbers] [head insert copy "" v] [formed]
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
