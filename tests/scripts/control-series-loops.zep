Zep [
	Title: "foreach, forall and remove-each"
]

expect [2 3 4] [r: copy [] foreach x [1 2 3] [append r x + 1] r]
expect reduce [[1 2] reduce [3 none]] [r: copy [] foreach [a b] [1 2 3] [append/only r reduce [a b]] r]
expect [#"a" #"c"] [r: copy [] foreach c "abc" [if c = #"b" [continue] append r c] r]
expect 2 [foreach x [1 2 3 4] [if even? x [break/return x]]]
expect-error 'script 'invalid-arg [foreach [] [1] []]

; maps: pairs of words walk the live entries; a single word is refused
m: make map! [a 1 b 2 c 3]
remove/key m 'b
expect [a 1 c 3] [r: copy [] foreach [k v] m [append r reduce [k v]] r]
expect-error 'script 'invalid-arg [foreach k m []]

; several words: where each is written (a function's, an object's field
; with and without a change handler, global words made while the loop
; runs), over blocks and maps alike
walk: func [items /local a b out][
	out: copy []
	foreach [a b] items [append out reduce [b a]]
	out
]
expect [2 1 4 3] [walk [1 2 3 4]]
expect [2 1 4 3] [walk make map! [1 2 3 4]]
; each level of a recursion sees its own words
nest: func [depth items /local a b out][
	out: copy []
	foreach [a b] items [
		append out a
		if depth > 0 [append out nest depth - 1 reduce [a * 10 b * 10]]
		append out b
	]
	out
]
expect [1 10 100 200 20 2 3 30 300 400 40 4] [nest 2 [1 2 3 4]]
expect [1 10 20 2] [nest 1 make map! [1 2]]
seen: copy []
watched: make object! [
	a: b: none
	on-change*: func [word old new][append seen new]
]
expect [1 2 3 4] [do bind [foreach [a b] [1 2 3 4] []] watched seen]
; (a map's last step sets the words to none before it ends the loop)
expect reduce ['x 1 none none] [seen: copy [] do bind [foreach [a b] make map! [x 1] []] watched seen]
plain: make object! [a: b: 0 total: 0]
expect 10 [do bind [foreach [a b] [1 2 3 4] [total: total + a + b]] plain]
expect [3 4] [reduce [plain/a plain/b]]
r: copy []
foreach [x y] [1 2 3 4 5 6] [
	repeat i 40 [set to word! rejoin ["grown-" x "-" i] i]
	append r reduce [y x]
]
expect [2 1 4 3 6 5] [r]
r: copy []
foreach [k v] make map! [1 2 3 4 5 6] [
	repeat i 40 [set to word! rejoin ["grown-map-" k "-" i] i]
	append r reduce [v k]
]
expect [2 1 4 3 6 5] [r]
; the body changes the words block: the words are read again each pass,
; and a block cut short is refused
ws: [a b]
r: copy []
foreach :ws [1 2 3 4] [append r reduce [a b]  ws/2: 'c]
expect [1 2 3 2] [r]
expect 4 [c]
ws: [a b]
expect-error 'script 'invalid-arg [foreach :ws [1 2 3 4] [clear ws]]
ws: [a b]
expect-error 'script 'invalid-arg [foreach :ws make map! [1 2 3 4] [clear ws]]
ws: [a b]
expect-error 'script 'invalid-arg [foreach :ws [1 2 3 4] [ws/2: 3]]

; forall moves the word through its series and puts it back afterwards;
; after a break the word stays where it was
s: [1 2 3 4]
expect [1 2 3 4] [r: copy [] forall s [append r s/1] r]
expect 1 [forall s [] index? s]
expect 3 [forall s [if s/1 = 3 [break]] index? s]
s: head s
expect [2 4] [r: copy [] forall s [if odd? s/1 [continue] append r s/1] r]
expect-error 'script 'bad-loop-series [s: [1 2] forall s [s: [9]]]

expect [1 3] [remove-each x [1 2 3 4] [even? x]]
expect [] [remove-each x [1 2] []] ; an unset body value removes
expect [4 5] [remove-each [a b] [1 2 4 5 6 8] [even? b]]
expect [2 4] [remove-each x [1 2 3 4] [if even? x [continue] true]]
expect [2 3 4] [remove-each x [1 2 3 4] [if x = 2 [break] true]]
expect [1 3] [b: [1 2 3 4] remove-each x next b [even? x] b]

; remove-each with several words: a function's words, and global words made
; while it runs
odd-pairs: func [items /local a b][remove-each [a b] items [even? a + b]]
expect [1 2 5 6] [odd-pairs [1 2 3 5 5 6]]
expect [1 2 5 6] [
	remove-each [p q] [1 2 3 5 5 6] [
		repeat i 40 [set to word! rejoin ["grown-re-" p "-" i] i]
		even? p + q
	]
]
