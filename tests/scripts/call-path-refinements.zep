Zep [
	Title: "Calls through a path that switches refinements on"
	Purpose: {A path naming a function and some of its refinements takes
	the function's leading arguments from the code as an ordinary call does,
	then the arguments of each refinement in the path's order. Cases at the
	edges of both steps: argument modes, refinement slots, errors naming the
	right argument, exits and collections while arguments are fetched.}
]

; Every slot of the frame as the body sees it: leading arguments of each
; mode, refinement flags and their arguments, locals.
f: func [a 'b :c /x p /y q r /local l] [reduce [a b c x p y q r l]]
v: 5
obj: make object! [w: 6]
foreach [code expected] [
	[f 1 w v]                 "[1 w v false none false none none none]"
	[f/x 1 w v 2]             "[1 w v true 2 false none none none]"
	[f/y 1 w v 2 3]           "[1 w v false none true 2 3 none]"
	[f/x/y 1 w v 2 3 4]       "[1 w v true 2 true 3 4 none]"
	[f/y/x 1 w v 2 3 4]       "[1 w v true 4 true 2 3 none]"
	[f/x 1 + 1 (2) v v * 2]   "[2 2 v true 10 false none none none]"
	[f/x 1 :v v obj/w]        "[1 5 v true 6 false none none none]"
	[f/x 1 :obj/w v v]        "[1 6 v true 5 false none none none]"
][
	expect expected compose [mold (code)]
]
; A get-word element names its refinement and switches it by the word's
; value; the arguments of one switched off are still evaluated, and dropped.
x: true
expect "[1 w v true 2 false none none none]" [mold f/:x 1 w v 2]
x: false
n: 0
expect "[1 w v false none false none none none]" [mold f/:x 1 w v n: n + 1]
expect 1 [n]

; A native's refinements through a path, with their arguments.
expect [1 [2 3]] [append/only copy [1] [2 3]]
expect [1 2 2] [append/dup copy [1] 2 2]
expect [1 [2] [2]] [append/only/dup copy [1] [2] 2]
expect "ab" [copy/part "abc" 2]
expect [1 [2] [2]] [append/dup/only copy [1] [2] 2]
expect [3 4] [find/same/skip [1 2 3 4] 3 2]
; A native's errors through a path: a refinement's missing or refused
; argument, a refinement named twice or not at all, an exit while its
; arguments are fetched.
e: try [do [copy/part "abc"]]
expect [no-arg copy length] [reduce [e/id e/arg1 e/arg2]]
e: try [append/dup [] 1 "x"]
expect [expect-arg append count] [reduce [e/id e/arg1 e/arg3]]
expect-error 'script 'dup-refine [append/dup/dup [] 1 2 3]
expect-error 'script 'no-refine [copy/zz "a"]
k: func [] [copy/part "abc" return 4]
expect 4 [k]
expect 9 [loop 3 [copy/part "abc" (break/return 9)]]

; Errors name the call and the argument: a leading one, a refinement's.
g: func [a [integer!] /x p [string!]] [reduce [a p]]
foreach [code id arg1 arg2] [
	[g/x "s" "t"]   expect-arg g a
	[g/x 1 2]       expect-arg g p
][
	e: try code
	expect reduce [id arg1 arg2] [reduce [e/id e/arg1 e/arg3]]
]
e: try [do [g/x]]
expect [no-arg g a] [reduce [e/id e/arg1 e/arg2]]
e: try [do [g/x 1]]
expect [no-arg g p] [reduce [e/id e/arg1 e/arg2]]
expect-error 'script 'no-refine [g/z 1]
expect-error 'script 'dup-refine [g/x/x 1 "s" "t"]
expect-error 'script 'bad-refine [g/x/1 1 "s"]
; A function without refinements passes over an element that is no word.
plain: func [a] [a]
expect 5 [plain/1 5]
expect-error 'script 'no-refine [plain/x 5]
; A taken-literally argument out of code is unset when its type allows it.
h: func [a 'b [any-type!] /x] [reduce [a value? 'b x]]
expect reduce [1 false true] [do [h/x 1]]
; Refinements before a return type, one taking its argument literally, in
; either order.
r: func [a /x 'p /y q s return: [block!] /local l] [reduce [a x p y q s l]]
expect "[1 true w true 2 3 none]" [mold r/x/y 1 w 2 3]
expect "[1 true w true 2 3 none]" [mold r/y/x 1 2 3 w]
e: try [r/y/y 1 2 3]
expect 'dup-refine [e/id]
; The error's near and where show the path call.
e: try [g/x "s" "t"]
expect 'g [e/where]
expect true [not none? find mold e/near "g/x"]

; Exits while the leading or a refinement's arguments are fetched leave
; the call at once; the enclosing function receives them.
k: func [] [g/x return 7 "t" 99]
expect 7 [k]
k: func [] [g/x 1 return 8 99]
expect 8 [k]
expect 2 [n: 0 loop 5 [n: n + 1 g/x 1 either n = 2 [break] ["s"]] n]
; Collections while arguments are fetched keep the spec and the path.
expect [1 "t"] [g/x (recycle 1) (recycle "t")]

; Results land where the caller wants them: as a value, an argument, an
; operand, the last value of a block.
expect 3 [1 + first g/x 2 "s"]
expect [2 "s"] [do [g/x 2 "s"]]
expect {[[1 "s"] [2 none]]} [mold reduce [g/x 1 "s" g 2]]

; Ordinary calls of functions with refinements: every refinement off, its
; arguments none, whatever their modes, around return types and locals.
foreach [spec args expected] [
	[a /x p]                            [1]       "[1 false none]"
	[a /x p q /y r]                     [1]       "[1 false none none false none]"
	[a 'b /x :p 'q]                     [1 w]     "[1 w false none none]"
	[a /x p return: [block!]]           [1]       "[1 false none]"
	[a /x p /local l m]                 [1]       "[1 false none none none]"
	[/x p]                              []        "[false none]"
][
	words: collect [foreach w spec [if any [word? w lit-word? w get-word? w refinement? w] [
		if w <> /local [keep to word! w]
	]]]
	fn: func spec compose/deep [reduce [(words)]]
	expect expected compose [mold fn (args)]
	; Its first call built the call spec; the second takes it from the cache.
	expect expected compose [mold fn (args)]
]
fn: func [a [integer!] /x p] [reduce [a x p]]
e: try [fn "s"]
expect [expect-arg fn a] [reduce [e/id e/arg1 e/arg3]]
e: try [do [fn]]
expect [no-arg fn a] [reduce [e/id e/arg1 e/arg2]]
expect [1 2 3] [sort/compare [3 1 2] func [a b /x p] [all [not x none? p a < b]]]
