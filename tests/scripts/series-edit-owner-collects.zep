Zep [
	Title: "block edits while the owner's change handler collects and moves nodes"
	Purpose: {
		Each edit tells the block's owner before it changes the block. Here
		the handler drops a large amount of garbage and collects until node
		compaction has emptied the sparse node frame that holds the block
		and the values the edit works with: the edit must go on with them
		where they moved.
	}
]

cycles: does [system/state/GC/nodes-cycles]
fill: func [n /local b] [b: make block! n loop n [append b make block! 0] b]
o: make object! [
	b: none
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

; Each case: the block's type and contents, the edit (v is a fresh string,
; w a fresh block holding a fresh string) and the block after it. The edit
; answers r, checked where the edit answers something of its own.
foreach [type init edit expected] [
	block! [a "x" b] [append o/b v] [a "x" b "value"]
	block! [a "x" b] [append o/b w] [a "x" b "w" 1]
	block! [a "x" b] [append/only o/b w] [a "x" b ["w" 1]]
	block! [a "x" b] [append/dup o/b v 3] [a "x" b "value" "value" "value"]
	hash! [a "x" b] [append o/b v] [a "x" b "value"]
	block! [a "x" b] [insert next o/b v] [a "value" "x" b]
	block! [a "x" b] [insert o/b w] ["w" 1 a "x" b]
	hash! [a "x" b] [insert next o/b w] [a "w" 1 "x" b]
	block! [a "x" b] [change next o/b v] [a "value" b]
	block! [a "x" b] [change/part o/b w 3] ["w" 1]
	hash! [a "x" b] [change o/b w] ["w" 1 b]
	block! [a "x" b] [poke o/b 3 v] [a "x" "value"]
	hash! [a "x" b] [poke o/b 1 v] ["value" "x" b]
	block! [a "x" b] [swap next o/b w] [a "w" b]
	block! ["y" "x" "z"] [r: take o/b] ["x" "z"]
	block! ["y" "x" "z"] [r: take/last o/b] ["y" "x"]
	block! ["y" "x" "z"] [r: take/part o/b 2] ["z"]
	block! ["y" "x" "z"] [sort o/b] ["x" "y" "z"]
	block! ["y" "x" "z"] [sort/compare o/b func [a b] [a > b]] ["z" "y" "x"]
	hash! ["y" "x" "z"] [sort o/b] ["x" "y" "z"]
	block! ["y" "x" "z"] [move o/b at o/b 3] ["x" "z" "y"]
	block! ["y" none "z" none] [trim o/b] ["y" "z"]
	block! ["y" "x" "z"] [random o/b] ["x" "y" "z"]
	block! ["y" "x" "z"] [remove o/b] ["x" "z"]
	block! ["y" "x" "z"] [reverse o/b] ["z" "x" "y"]
	block! ["y" "x" "z"] [clear next o/b] ["y"]
][
	; The block and the values are made between two runs of garbage, so
	; that their node frame is nearly empty once the garbage is gone.
	recycle/off
	g1: fill 20000
	b: copy/deep init
	forall b [if 'none = first b [change b none]]
	o/b: make get type b
	modify o/b 'owned reduce [o 'b]
	v: copy "value"
	w: reduce [copy "w" 1]
	r: none
	g2: fill 20000
	recycle/on
	o/armed: true
	do edit
	expect true [o/moved > 0]
	if find mold edit "random" [sort o/b]
	expect expected [to block! o/b]
	expect get type [type? o/b]
	expect "value" [v]
	expect either find mold edit "swap" [["x" 1]] [["w" 1]] [w]
	; A hash!'s index still finds every value where it is.
	if hash! = type [repeat i length? o/b [expect i [index? find o/b pick o/b i]]]
	case [
		find mold edit "take/last" [expect "z" [r]]
		find mold edit "take/part" [expect ["y" "x"] [r]]
		find mold edit "take" [expect "y" [r]]
	]
]

; swap also changes the other block, and moving into another block
; changes both.
recycle/off
g1: fill 20000
o/b: reduce [copy "y" copy "x"]
modify o/b 'owned reduce [o 'b]
w: reduce [copy "w" 1]
g2: fill 20000
recycle/on
o/armed: true
swap w o/b
expect true [o/moved > 0]
expect ["w" "x"] [o/b]
expect ["y" 1] [w]

recycle/off
g1: fill 20000
o/b: reduce [copy "y" copy "x"]
modify o/b 'owned reduce [o 'b]
w: reduce [copy "w" 1]
g2: fill 20000
recycle/on
o/armed: true
move w next o/b
expect true [o/moved > 0]
expect ["y" "w" "x"] [o/b]
expect [1] [w]
