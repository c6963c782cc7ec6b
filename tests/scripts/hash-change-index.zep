Zep [
	Title: "change on a hash! keeps its index in step with its items"
	Purpose: {
		A change enters only the items it writes and renumbers the items
		after them. After each change every key, the new, the replaced and
		the moved ones, must be found where a plain block with the same
		change finds it. Small hash!es shift their index; the big one moves
		more items than a shift takes, so its index is rebuilt.
	}
]

; Checks every key of the block, the written values and the dropped ones.
same-finds: func [h b extra /local bad] [
	bad: copy []
	foreach v union copy b extra [
		unless equal? index? any [find b v b] index? any [find h v h] [append bad v]
		unless equal? select b v select h v [append bad v]
	]
	bad
]

; Each case: the position, the change (on s), the values it writes or drops.
foreach [size pos edit extra] [
	10 1 [change s 99] [99 1]
	10 5 [change s [a b c]] [a b c 5 6 7]
	10 10 [change s [x y]] [x y 10]
	10 5 [change/part s [p q r s] 1] [p q r s 5]
	10 3 [change/part s 7 4] [3 4 5 6 7]
	10 2 [change/part s [] 3] [2 3 4]
	10 4 [change/dup s 1 3] [1 4 5 6]
	10 6 [change/part s 2 100] [2 6 7 8 9 10]
	10 11 [change s [t u]] [t u]
	10 3 [change/only s [3 4]] [3]
	40000 2 [change/part s [n1 n2 n3] 1] [n1 n2 n3 2]
	40000 100 [change/part s 5 10] [5 100 101 109]
	40000 39999 [change s [e1 e2 e3]] [e1 e2 e3 39999 40000]
][
	b: make block! size
	repeat i size [append b i]
	h: make hash! b
	s: at h pos
	do edit
	s: at b pos
	do edit
	expect b [to block! h]
	expect [] [same-finds h b extra]
]

; Changes in a row on one hash!, with duplicates, each item replaced twice.
h: make hash! [1 2 3 1 2 3]
b: to block! h
foreach [pos new part] [1 9 1 2 [8 8] 1 4 1 3 6 [7] 2 1 [3 3 3] 1 5 none 2] [
	change/part at h pos new part
	change/part at b pos new part
	expect b [to block! h]
	expect [] [same-finds h b [1 2 3 7 8 9 none]]
]

; Growing changes repeated at the tail and in the middle leave what the
; same inserts leave, on a block and on a hash!, with small and big /dup.
foreach type reduce [block! hash!] [
	foreach [edit same] [
		[change tail s [a b]] [insert tail t [a b]]
		[change/part next s [a b c] 1] [remove next t insert next t [a b c]]
		[change/dup tail s 'x 6] [insert/dup tail t 'x 6]
		[change/dup/part s 'y 3 1] [remove t insert/dup t 'y 3]
	][
		s: make type [1 2]
		t: make type [1 2]
		loop 300 [do edit do same]
		expect to block! t [to block! s]
		expect type [type? s]
		foreach v [1 2 a b c x y] [
			expect index? any [find t v t] [index? any [find s v s]]
		]
	]
]
