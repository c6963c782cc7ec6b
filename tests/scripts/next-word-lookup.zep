Zep [
	Title: "The word after a call or an assignment"
	Purpose: {A block's loop starts the next expression from what the
	infix look-ahead after the expression before found, and a leading
	assignment of a call from its plain attempt's lookup. Whatever ran in
	between (the call's entry, a change handler, an op! stored there) must
	be seen as the general evaluation sees it, and errors must keep their
	where and near.}
]

; Counting into a map, first in a loop body as after other expressions.
counts: make map! []
foreach w ["a" "b" "a" "c" "a"] [
	n: select counts w
	put counts w either n [n + 1] [1]
]
expect [3 1 1] [reduce [select counts "a" select counts "b" select counts "c"]]
tally: func [words /local m n] [
	m: make map! []
	foreach w words [x: 0 n: select m w put m w either n [n + 1] [1]]
	m
]
expect 2 [select tally ["x" "y" "x"] "x"]

; The call's entry rebinds the word the next expression starts with.
step: func [n] [n * 2]
expect 101 [do [set 'step func [n] [n + 100] step 1]]
step: func [n] [n * 2]
expect 103 [do [v: set 'step func [n] [n + 100] step 3]]
expect 7 [do [v: set 'step 7 step]]
step: func [n] [n * 2]
body: [v: set 'step :negate step 4]
expect -4 body
step: func [n] [n * 2]
expect [4 -4] [reduce [step 2 do body]]

; An op! the call or the assignment leaves in the next word takes the
; value before it as its left operand.
mk: func [] [make op! func [a b] [either op? :a [b * 10] [b]]]
expect 30 [q: mk q 3]
expect 40 [do [q: mk q 4]]
expect 50 [do [set 'q mk q 5]]
mk-body: func [] [q: mk q 6]
expect 60 [mk-body]
plus: make op! :add
expect 7 [do [q: 'unused 3 plus 4]]
expect 12 [do [set 'r 2 10 plus r]]

; A change handler run by the assignment rebinds the next word.
after: func [n] [n]
o: make object! [
	x: 0
	on-change*: func [word old new] [if word = 'x [set 'after func [n] [n + 1000]]]
	run: func [] [x: pick [5] 1 after 3]
]
expect 1003 [o/run]

; Errors inside the shortened paths keep their where and near.
m: make map! []
e: try [n: select m "a" put 1 2 3]
expect [expect-arg put [put 1 2 3]] [reduce [e/id e/where e/near]]
e: try [n: select 1 "a" put m 2 3]
expect [expect-arg select [n: select 1 "a" put m 2 3]] [reduce [e/id e/where e/near]]
bad: func [] [n: select m "a" put m "a" pick 1 2]
e: try [bad]
expect [expect-arg pick [put m "a" pick 1 2]] [reduce [e/id e/where e/near]]
e: try [n: select m]
expect [no-arg select [n: select m]] [reduce [e/id e/where e/near]]
e: try [x: 1 put m "a"]
expect [no-arg put [put m "a"]] [reduce [e/id e/where e/near]]
e: try [n: undefined-word-here 1]
expect 'no-value [e/id]
e: try [n: select m "a" undefined-word-here 1]
expect 'no-value [e/id]

; Traced, the events are those of the general evaluation.
events: copy []
tracer: func [event code offset value ref frame] [
	if find [call return set] event [append events event]
]
do/trace [n: select m "a" put m "a" 1] :tracer
expect [call return set call return] [events]
expect 1 [select m "a"]
