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
