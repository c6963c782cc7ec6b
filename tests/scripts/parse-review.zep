Zep [
	Title: "Parse: while rounds that change nothing, and edits under /part"
]

; A while round that neither moves the input nor changes anything would
; repeat for ever: the loop ends instead. Rounds that run a paren or edit
; the input go on, since they may change what the next round sees.
n: 0
cases: [
	true "abc" [while [opt "x"] "abc"]
	true "a" [while [opt "b"] "a"]
	true "a" [while "" "a"]
	true "a" [while none "a"]
	true "abc" [while [to end]]
	true "" [while end]
	true "ab" [while [ahead "a"] "ab"]
	true "ab" [while [while [opt "x"]] "ab"]
	true "ab" [while [some [opt "x"]] "ab"]
	true "aaab" [while "a" "b"]
	false "ab" [while [opt "a"] "a"]
]
foreach [want input rules] reduce cases [expect want reduce ['parse input rules]]
n: 0
expect true [parse "a" [while [if (n < 5) (n: n + 1)] "a"]]
expect 5 [n]
n: 0
expect true [parse "a" [while [(n: n + 1) if (n < 3)] "a"]]
expect 3 [n]
s: "aaa"
expect true [parse s [while [remove "a" | none]]]
expect "" [s]
expect [] [parse [] [while [collect []]]]

; A round that only moves past what it inserted sees the same input again:
; an unbounded loop ends after it, unless a paren ran that may end it; a
; counted loop runs its count.
inserts: [
	"ab" [some [insert "z"] to end] true "zab"
	"ab" [any [insert "z"] to end] true "zab"
	"ab" [while [insert "z"] to end] true "zab"
	"ab" [any [insert "z" skip]] false "zazbz"
	"ab" [2 [insert "z"] to end] true "zzab"
	"" [3 [insert "z"]] true "zzz"
	"abc" [skip p: some [insert p "z"] to end] true "azbc"
	#{0102} [some [insert #{00}] to end] true #{000102}
]
foreach [input rules want after] reduce inserts [
	s: copy input
	expect want [parse s rules]
	expect after [s]
]
n: 0
s: copy "ab"
expect true [parse s [some [if (n < 3) insert "z" (n: n + 1)] to end]]
expect "zzzab" [s]

; A search whose failed attempts insert goes on after what they inserted,
; so it still reaches the end.
searches: [
	"ab" [thru [insert "z" fail]] false "zazbz"
	"ab" [to [insert "z" "b"] to end] true "zazb"
	"abc" [thru [remove skip fail]] false "b"
	[1 2] [thru [insert 0 fail]] false [0 1 0 2 0]
]
foreach [input rules want after] reduce searches [
	s: copy input
	expect want [parse s rules]
	expect after [s]
]

; Edits of the input under /part move the limit with them: the part ends
; where it ended before, and what lies after it is never touched.
edits: [
	"aaaa" [any [remove "a"]] 2 true "aa"
	"abcd" [remove 2 skip] 2 true "cd"
	"abcd" [insert "X" 2 skip] 2 true "Xabcd"
	"abcd" [skip insert "XY" skip] 2 true "aXYbcd"
	"abcd" [change skip "XYZ" skip] 2 true "XYZbcd"
	"abcd" [change 2 skip "Z"] 2 true "Zcd"
	"abab" [any [change "a" "" | skip]] 2 true "bab"
	"aXaX" [any [to "a" change "a" ""]] 2 false "XaX"
	"ab" [to end insert "c"] 2 true "abc"
	"abcd" [p: 2 skip remove p] 3 false "cd"
	#{01010101} [some [remove #{01}]] 3 true #{01}
]
foreach [input rules part want after] reduce edits [
	s: copy input
	expect want [parse/part s rules part]
	expect after [s]
]
b: [1 2 3 4]
expect true [parse/part b [some [remove integer!]] 2]
expect [3 4] [b]
b: [1 2 3 4]
expect true [parse/part b [some [remove integer!]] at b 3]
expect [3 4] [b]
; An edit inside a block the rules went into leaves the outer limit alone.
b: ["xy" 1 2]
expect true [parse/part b [into [remove "x" "y"] skip] 2]
expect ["y" 1 2] [b]
