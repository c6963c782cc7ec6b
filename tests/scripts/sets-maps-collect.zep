Zep [
	Title: "set operations whose inputs and result move while they run"
	Purpose: {
		difference chooses its records first, then makes the result at
		its final size (a big series, whose allocation collects first)
		and, for a hash!, indexes it. Here garbage is dropped just before
		the call, so that the collections in the call move what the
		operation reads: its inputs and, for a hash!, the result it
		indexes. Every record must arrive and be found by its key.
	}
]

cycles: does [system/state/GC/series-cycles]
fill: func [n /local b] [b: make block! n loop n [append b make block! 0] b]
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
	[difference make hash! [a b c] input] [
		[hash? r]
		[size + 3 = length? r]
		[[a b c 1 2] = to block! copy/part r 5]
		[size = last r]
		[[c 1] = to block! copy/part find r 'c 2]
		[size = first find r size]
		[none? find r size + 1]
	]
][
	moved: false
	foreach size [600000 450000] [
		input: copy/part items size
		; Nothing collects between making the garbage and the call.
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
