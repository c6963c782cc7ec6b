Zep [
	Title: "Objects: make, copy, construct, class ids, on-change* and on-deep-change*"
]

; make from a spec block and from a prototype; fields and self.
p: make object! [a: 1 b: "x" get-a: func [] [a]]
expect 1 [p/a]
expect 1 [p/get-a]
c: make p [a: 10]
expect 10 [c/get-a]
expect 1 [p/get-a]
q: make object! [a: 1 b: [2]]
expect true [q = make q []]
expect false [q = make q [a: 2]]
; A spec setting only the prototype's fields (in any case, from the block's
; index) binds them, in nested blocks and self too, to the new object; a new
; field extends it.
p2: make object! [a: 1 b: none]
c2: make p2 [A: 5 b: func [] [reduce [a self/a]]]
expect [5 5] [c2/b]
expect [1 #(none)] [reduce [p2/a p2/b]]
expect [a b] [words-of c2]
expect 3 [get in make p2 next [a: 2 a: 3] 'a]
c4: make p2 [c: a + 1]
expect [a b c] [words-of c4]
expect 2 [c4/c]
; self stands for its object wherever it is read: alone, as an argument or
; operand, in a condition, at a path's head; in an inner object, the inner one.
so: make object! [
	a: 1
	me: func [] [self]
	parts: func [] [reduce [self self/a type? self]]
	test: func [] [either self [self = so] [false]]
	kept: self
	inner: make object! [outer?: func [] [same? self so]]
]
expect true [same? so so/me]
expect true [same? so first so/parts]
expect [1 #(object!)] [next so/parts]
expect true [so/test]
expect true [same? so so/kept]
expect false [so/inner/outer?]
expect true [same? so do bind [self] so]
; Outside an object it has no value.
expect-error 'script 'no-value [self]
no-self: func [x] [self]
expect-error 'script 'no-value [no-self 1]

; copy is independent; deep copy copies series.
d: copy/deep p
append d/b "y"
expect "x" [p/b]
expect "xy" [d/b]

; construct does not evaluate; /only keeps the words.
k: construct [a: b: on c:]
expect true [k/a]
expect true [k/b]
expect none [k/c]
k2: construct/only [a: b: on c:]
expect 'on [k2/a]

; on-change* fires on assignment after make, with the word, old and new values.
log: copy []
w: make object! [
	x: 1
	on-change*: func [word old new] [append log reduce [word old new]]
]
expect [] [log]
w/x: 2
set in w 'x 3
expect [x 1 2 x 2 3] [log]

; a replaced handler is used at the next assignment.
w/on-change*: func [word old new /local extra] [extra: 1 append log 'replaced]
w/x: 4
expect 'replaced [pick log length? log]

; on-deep-change* fires when a series the object owns changes.
events: copy []
v: make object! [
	items: copy []
	on-deep-change*: func [owner word target action new index part] [
		append events action
	]
]
append v/items 1
expect true [0 < length? events]

; missing fields in paths.
expect-error 'script 'unset-path [p/nope]
