Zep [
	Title: "blocks that grow or are copied into while node compaction moves them"
	Purpose: {
		Putting into a map, transcoding into a block and copying a block
		deep or by types add cells to a block that C++ code holds in a
		plain copy. Here the block's node sits in a sparse node frame, and
		the collections the edit starts (a buffer or a copy large enough to
		collect first) empty that frame: the edit must go on with the block
		where it moved.
	}
]

cycles: does [system/state/GC/nodes-cycles]
fill: func [n /local b] [b: make block! n loop n [append b make block! 0] b]
text: copy "" loop 70000 [append text "7 "]
; A map made from these pairs fills its block, which the first new key
; grows past the size that collects first; its index has room to spare.
pairs: make block! 65536
repeat i 32768 [append pairs i append pairs i * 2]
; Strings this large collect before each copy of them is made.
make-larges: func [/local large] [
	large: make string! 2100000
	insert/dup large "x" 2100000
	larges: copy []
	repeat i 12 [append larges rejoin [form i large]]
]

; Each case: how many runs of the collector to try before the edit (the
; frame must be stable for a few collections before it is emptied: one of
; the tries lands the emptying in the edit), what t starts as, the edit,
; and what must hold after it.
foreach [tries init edit checks] [
	12 [make map! pairs] [repeat i 4 [put t 100000 + i i]] [
		[32772 = length? t]
		[bad: 0 repeat i 32768 [if i * 2 <> select t i [bad: bad + 1]] bad = 0]
		[[1 2 3 4] = reduce [t/100001 t/100002 t/100003 t/100004]]
	]
	12 [make block! 1] [r: transcode/into text t] [
		[70000 = length? t]
		[same? r t]
		[[7 7] = copy/part t 2]
		[7 = last t]
	]
	1 [make-larges] [r: copy/deep larges] [
		[12 = length? r]
		[bad: 0 repeat i 12 [if r/:i <> larges/:i [bad: bad + 1]] bad = 0]
		[not same? r/1 larges/1]
	]
	1 [make-larges] [r: copy/types larges string!] [
		[12 = length? r]
		[bad: 0 repeat i 12 [if r/:i <> larges/:i [bad: bad + 1]] bad = 0]
		[not same? r/12 larges/12]
	]
][
	moved: false
	repeat k tries [
		; t is made between two runs of garbage (and a copy's new block
		; right after the second), so that its node frame is nearly empty
		; once the garbage is gone.
		recycle/off
		g1: fill 20000
		t: do init
		r: none
		g2: fill 2000
		recycle/on
		g1: g2: none
		loop k - 1 [recycle]
		before: cycles
		do edit
		if cycles > before [moved: true]
		foreach check checks [expect true check]
	]
	expect true [moved]
	t: r: larges: none
]
