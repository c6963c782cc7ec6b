Zep [
	Title: "foreach with one word over blocks: where the word is written, and a block changed by its body"
]

; Global word: each value in turn, the last one kept, the body's value answered.
x: 'before
expect 30 [foreach x [1 2 3] [x * 10]]
expect 3 [x]
expect reduce ['a [b] "c" none 1.5] [r: copy [] foreach x reduce ['a [b] "c" none 1.5] [append/only r :x] r]
expect [3 4] [r: copy [] foreach x next next [1 2 3 4] [append r x] r]
x: 'kept
expect unset! [type? foreach x [] [1]]
expect unset! [type? foreach x tail [1 2] [1]]
expect 'kept [x]

; Other series of cells: paren, path, hash.
expect [1 + 2] [r: copy [] foreach x quote (1 + 2) [append r :x] r]
expect [a b c] [r: copy [] foreach x 'a/b/c [append r x] r]
expect [k 1 j 2] [r: copy [] foreach x make hash! [k 1 j 2] [append r x] r]

; A function's local word lives on the stack, which calls move: each
; level sees its own values.
walk: func [depth [integer!] items [block!] /local item out][
	out: copy []
	foreach item items [
		append out item
		if depth > 0 [append out walk depth - 1 either depth = 2 [[1 2]][[x y]]]
		append out item
	]
	out
]
expect [1 x x y y 1 2 x x y y 2] [walk 1 [1 2]]
expect [a 1 x x y y 1 2 x x y y 2 a b 1 x x y y 1 2 x x y y 2 b] [walk 2 [a b]]

; An object's field: its change handler runs for every value.
seen: copy []
watched: make object! [
	v: none
	on-change*: func [word old new][append seen new]
]
expect 3 [do bind [foreach v [1 2 3] [v] v] watched]
expect [1 2 3] [seen]
plain: make object! [v: 0 total: 0]
expect 6 [do bind [foreach v [1 2 3] [total: total + v]] plain]
expect 3 [plain/v]

; New global words made while the loop runs (the global values grow and
; move): the loop word still takes every value.
r: copy []
foreach x [1 2 3 4 5 6 7 8] [
	repeat i 40 [set to word! rejoin ["grown-" x "-" i] i]
	append r x
]
expect [1 2 3 4 5 6 7 8] [r]
expect 40 [get to word! "grown-8-40"]

; The body changes the block it walks: the loop follows the block's tail.
b: [1 2 3 4 5 6]
r: copy []
foreach x b [append r x  remove back tail b]
expect [1 2 3] [r]
b: [1 2]
r: copy []
foreach x b [append r x  if x < 4 [append b x + 2]]
expect [1 2 3 4 5] [r]
b: [1 2 3 4]
r: copy []
foreach x b [append r x  clear b]
expect [1] [r]

; Exits.
expect [1 3] [r: copy [] foreach x [1 2 3] [if x = 2 [continue] append r x] r]
expect 'b [foreach x [a b c] [if x = 'b [break/return x]]]
f: func [][foreach x [4 5 6] [if x = 5 [return x * 2]] 0]
expect 10 [f]

; A word of a function that is not running raises as setting it would.
word-of: func [a]['a]
w: word-of 1
expect-error 'script 'not-defined [foreach :w [1 2] []]

; Texts and binaries: each unit read in place, a char! or a byte's integer!.
expect [#"a" #"b" #"c"] [r: copy [] foreach c "abc" [append r c] r]
expect [#"é" #"€" #"😀"] [r: copy [] foreach c "é€😀" [append r c] r]
expect [#"c" #"d"] [r: copy [] foreach c next next "abcd" [append r c] r]
expect [#"x" #"/"] [r: copy [] foreach c %x/ [append r c] r]
expect [#"a" #":" #"b"] [r: copy [] foreach c a:b [append r c] r]
expect [#"t"] [r: copy [] foreach c <t> [append r c] r]
expect [#"a" #"@" #"b"] [r: copy [] foreach c a@b [append r c] r]
expect [0 127 255] [r: copy [] foreach b #{007FFF} [append r b] r]
c: 'kept
expect unset! [type? foreach c "" [1]]
expect unset! [type? foreach c tail "ab" [1]]
expect 'kept [c]
; The body changes the text it walks (growing it wider too).
s: "abc"
r: copy []
foreach c s [append r c  if c = #"a" [append s "€"]  if c = #"b" [remove back tail s]]
expect [#"a" #"b" #"c"] [r]
s: "ab"
r: copy []
foreach c s [append r c  if c = #"a" [append s "é"]]
expect [#"a" #"b" #"é"] [r]
expect 10 [do bind [foreach v "abcd" [total: total + 1]] plain]
expect #"d" [plain/v]
seen: copy []
expect #"b" [do bind [foreach v "ab" [v] v] watched]
expect [#"a" #"b"] [seen]
expect [#"b"] [r: copy [] foreach c "abc" [if c = #"a" [continue] if c = #"c" [break] append r c] r]
expect-error 'script 'not-defined [foreach :w "ab" []]
