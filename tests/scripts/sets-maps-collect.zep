Zep [
	Title: "set operations whose result grows while node compaction runs"
	Purpose: {
		difference appends the records of its second series to a result
		made for the first one only, indexing each new record in a table
		made for the result. Here the result's table is made in a node
		frame left sparse by garbage dropped just before the call, and
		growing the result past the size that collects first empties
		that frame: the records must go on being indexed in the table
		where it moved.
	}
]

cycles: does [system/state/GC/nodes-cycles]
fill: func [n /local b] [b: make block! n loop n [append b make block! 0] b]
; The second series grows the result in steps of 2 MB or more, which collect.
items: make block! 600000
repeat i 600000 [append items i]

; Each case: the call (on the second series `input`) and what must hold
; after it, for each size of `input`.
foreach [call checks] [
	[difference [a b c] input] [
		[size + 3 = length? r]
		[[a b c 1 2] = copy/part r 5]
		[size = last r]
	]
	[difference/case [a A] input] [
		[size + 2 = length? r]
		[[a A 1] = copy/part r 3]
		[size = last r]
	]
][
	moved: false
	; The sizes change how many collections the call runs before the
	; frame of the result's table has been stable long enough to be
	; emptied.
	foreach size [600000 450000] [
		input: copy/part items size
		; Nothing collects between making the garbage and the call: the
		; result's table is made in the frame where the garbage ends.
		recycle/off
		g: fill 30000
		g: none
		recycle/on
		before: cycles
		r: do call
		if cycles > before [moved: true]
		foreach check checks [expect true check]
	]
	expect true [moved]
	r: input: none
]
