Zep [
	Title: "Non-negative remainders"
	Purpose: {
		MOD and MODULO: remainders whose sign does not follow the dividend.
		MODULO is the function behind the // operator.
	}
]

mod: func [
	"Compute a nonnegative remainder of A divided by B"
	a [number! money! char! pair! tuple! vector! time!]
	b [number! money! char! pair! tuple! vector! time!] "Must be nonzero"
	return: [number! money! char! pair! tuple! vector! time!]
	/local r i
][
	; Integers: the remainder moved into 0 .. |b| - 1 without taking
	; absolute values, which overflow for the smallest integer (and so
	; does its remainder by -1, which is 0).
	if all [integer? a integer? b] [
		if b = -1 [return 0]
		if (r: a % b) < 0 [r: either b < 0 [r - b] [r + b]]
		return r
	]
	either all [number? a number? b] [r: a % b] [
		; Pairs: each coordinate on its own.
		if any [pair? a pair? b] [
			a: to pair! a
			b: to pair! b
			return as-pair mod a/x b/x mod a/y b/y
		]
		; Vectors: element by element (with the scalar, or with the other
		; vector's element at the same place), into a new vector.
		if any [vector? a vector? b] [
			r: copy either vector? a [a] [b]
			repeat i length? r [
				poke r i mod either vector? a [pick a i] [a] either vector? b [pick b i] [b]
			]
			return r
		]
		; Tuple bytes are never negative.
		if tuple? r: a % b [return r]
	]
	; The remainder's sign follows a; a negative one moves up by |b|.
	b: absolute b
	if r < 0 [r: r + b]
	; A remainder that equals b within the precision of a becomes a value
	; near 0 instead, never below it.
	a: absolute a
	if a + r = (a + b) [
		if r + r - b > 0 [
			r: r - b
			if r < 0 [r: r - r]
		]
	]
	r
]

modulo: func [
	"Wrapper for MOD that handles errors like REMAINDER. Negligible values (compared to A and B) are rounded to zero"
	a [number! money! char! pair! tuple! vector! time!]
	b [number! money! char! pair! tuple! vector! time!]
	return: [number! money! char! pair! tuple! vector! time!]
	/local r i m p
][
	; Integers, the common case: the remainder moved into 0 .. |b| - 1
	; without taking absolute values, which overflow for the smallest
	; integer (and so does its remainder by -1, which is 0); the steps of
	; MOD without its call and the tests for the other types.
	if all [integer? a integer? b] [
		if b = -1 [return 0]
		if (r: a % b) < 0 [r: either b < 0 [r - b] [r + b]]
		return r
	]
	either all [number? a number? b] [
		; Numbers, the common case: the steps of MOD with |b|, without the
		; call and its tests for the other types.
		r: a % m: absolute b
		if r < 0 [r: r + m]
		p: absolute a
		if p + r = (p + m) [
			if r + r - m > 0 [
				r: r - m
				if r < 0 [r: r - r]
			]
		]
	][
		; Vectors: element by element (with the scalar, or with the other
		; vector's element at the same place), into a new vector.
		if any [vector? a vector? b] [
			r: copy either vector? a [a] [b]
			repeat i length? r [
				poke r i modulo either vector? a [pick a i] [a] either vector? b [pick b i] [b]
			]
			return r
		]
		; Tuples have no sign (and no absolute value).
		r: mod a either tuple? b [b] [absolute b]
	]
	either any [a - r = a r + b = b] [0] [r]
]
