Zep [
	Title: "put while the owner's change handler collects and moves nodes"
	Purpose: {
		put tells the block's owner before it changes the block. Here the
		handler drops a large amount of garbage and collects until node
		compaction has emptied the sparse node frame that holds the block,
		the key and the value: put must go on with them where they moved.
	}
]

cycles: does [system/state/GC/nodes-cycles]
fill: func [n /local b] [b: make block! n loop n [append b make block! 0] b]
o: make object! [
	b: none
	moved: 0
	on-deep-change*: func [owner word target action new index part /local before] [
		if action = 'put [
			g1: g2: none
			before: cycles
			loop 12 [recycle]
			moved: cycles - before
		]
	]
]

; Each case: the type, the block, the key, and the block after putting a
; fresh "value" under the key (found, found last without a value, missing).
foreach [type init key expected] [
	block! [k 1 m 2] k [k "value" m 2]
	block! ["k" 1 "last"] "last" ["k" 1 "last" "value"]
	block! [k 1] "new" [k 1 "new" "value"]
	hash! ["k" 1 m 2] "k" ["k" "value" m 2]
	hash! [k 1 "last"] "last" [k 1 "last" "value"]
	hash! [k 1] %n [k 1 %n "value"]
][
	; The block, the key and the value are made between two runs of
	; garbage, so that their node frame is nearly empty once it is gone.
	recycle/off
	g1: fill 20000
	o/b: make get type copy/deep init
	modify o/b 'owned reduce [o 'b]
	k: either series? key [copy key] [key]
	v: copy "value"
	g2: fill 20000
	recycle/on
	put o/b k v
	expect true [o/moved > 0]
	expect expected [to block! o/b]
	expect get type [type? o/b]
	expect "value" [select o/b key]
	expect "value" [v]
	expect key [k]
	; A hash!'s index still finds every key where it is.
	i: 1
	foreach [x y] o/b [
		expect i [index? find o/b x]
		i: i + 2
	]
]
