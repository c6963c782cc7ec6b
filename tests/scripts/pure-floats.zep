Zep [
	Title: "Functions that compute with floats"
	Purpose: {Functions whose bodies compute with floats and integers run
	on a compiled form. Each result must be the very cell the general
	evaluation gives (type, bits, flags), and whatever the compiled form
	leaves to the general evaluation (equality of floats, NaN compared,
	another type, an integer test of a float) must end as it ends.}
]

; What a result is, down to its bits and, while lines-checked, its new-line
; flag; an error by its id and near.
lines-checked: false
cell-of: func [value [any-type!]] [
	reduce [
		type? :value
		either number? :value [to binary! :value] [:value]
		if lines-checked [new-line? append/only copy [] :value]
	]
]
outcome-of: func [f [any-function!] a b /local result] [
	either error? set/any 'result try [f a b] [
		reduce ['error result/id mold result/near]
	] [cell-of :result]
]
; Fails unless f gives what general gives for a and b, each of the times
; f is called (a first call may take the general way).
same-outcome: func [f general a b times /local expected] [
	expected: outcome-of :general a b
	loop times [
		if expected <> outcome-of :f a b [
			assert-failed "operator" reflect :f 'body expected outcome-of :f a b
		]
	]
]
; The same body in a function that qualifies and in one that the string in
; its untaken branch keeps on the general evaluation.
twins: func [spec body] [
	reduce [func spec body func spec head change back tail copy/deep body [["general"]]]
]

; Each operator between each pair of values, as arguments and as a literal
; left operand. A form that gives up more often than it runs is dropped, so
; the twins are made anew for each left value, and the values that make
; forms give up most come last. The first value is tried again at the end,
; when the form is surely made.
values: reduce [0.0 4.9e-324 0.0 * -1.0 1.5 1e308 1.#INF 3 -7 2147483647 1.#NaN none]
foreach op [+ - * < > <= >= = <>] [
	foreach a values [
		foreach body compose/deep [
			[either true [a (op) b] [0]]
			[either true [(a) (op) b] [0]]
		] [
			set [fast general] twins [a b] body
			foreach b append copy values first values [same-outcome :fast :general a b 1]
		]
	]
]

; Results of operands that are parens, calls and written words, and of
; literals that carry a new-line flag, which a float result keeps. (The
; table's values carry none: reduce clears it.)
lines-checked: true
scaled: func [x] [either true [
	x * 2.0] [0]]
w: 0.25
foreach body [
	[either true [
		1.5 + a] [0]]
	[either true [(
		2.5 * a) - b] [0]]
	[either true [(scaled a) + (scaled b)] [0]]
	[either true [w:
		0.5 * a w + b] [0]]
	[either true [either (a + 0.5) < (b * 2) [a] [b]] [0]]
] [
	foreach [a b] [1.5 2 2 1.5 3 4 1.#INF -1.#INF 1.#NaN 1.0 2147483647 2147483647] [
		set [fast general] twins [a b] body
		same-outcome :fast :general a b 2
	]
]

; Recursion on floats, a float constant with a result that keeps its
; literal's new-line flag, mixed chains left to right.
ffib: func [n [float!]] [either n < 2.0 [n] [(ffib n - 1.0) + (ffib n - 2.0)]]
expect 6765.0 [ffib 20.0]
expect 6765.0 [ffib 20.0]
expect-error 'script 'expect-arg [ffib 20]
flagged: func [a] [either true [
	1.5 + a] [0]]
expect reduce [float! #{4004000000000000} true] [cell-of flagged 1]
expect reduce [float! #{4004000000000000} true] [cell-of flagged 1]
chain: func [a b] [either a < b [a * 2 + b - 0.5] [b * a - 1]]
expect-again: func [expected code] [expect :expected code expect :expected code]
expect-again [6.5 5 1.#INF 4294967295.0] [
	reduce [chain 1 5.0 chain 3 2 chain 1e308 1.#INF chain 65536 65536]
]

; Floats in written words, as conditions and as loop counts.
acc: 0.0
halves: func [n] [acc: 0.0 repeat i n [acc: acc + 0.5] acc]
expect-again 5.0 [halves 10]
expect-again 5.0 [halves 10 acc]
truth: func [x] [either x [1] [2]]
expect-again [1 1 1 2] [reduce [truth 0.0 truth 1.#NaN truth -0.5 truth none]]
counted: func [n] [s: 0 loop n [s: s + 1] s]
expect-again [3 2] [reduce [counted 3 counted 2.9]]
; An integer test of a float, and a loop whose sum turns float midway:
; the general way's results.
parity: func [x] [either even? x [1] [2]]
expect-again [1 2 1] [reduce [parity 4 parity 3 parity 4.0]]
grow: func [n] [s: 2147483640 repeat i n [s: s + i] s]
expect-again [2147483646 2147483655.0] [reduce [grow 3 grow 5]]
