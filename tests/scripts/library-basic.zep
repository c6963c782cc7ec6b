Zep [Title: "Basic functions and conversions"]

; attempt: none for an error, throws pass unless /safer.
expect none [attempt [1 / 0]]
expect 2 [attempt [1 + 1]]
expect 1 [catch [attempt [throw 1]]]
expect none [attempt/safer [throw 1]]
expect none [attempt/safer [return 1]]
expect unset! [type? attempt [comment 1]]
; A throw out of a function run inside try reaches the outer catch.
g: func [code][try [do code]]
expect 7 [catch [g [throw 7]]]
expect 8 [catch/name [g [throw/name 8 'x]] 'x]

expect 1 [also 1 2]
expect unset! [type? comment [print "not run"]]
expect [a] [n: 0 comment (n: 1) [a]]

foreach [code result] [
	[empty? none] #(true)
	[empty? tail [1 2]] #(true)
	[empty? make map! []] #(true)
	[empty? make map! [a 1]] #(false)
	[empty? ""] #(true)
	[empty? [1]] #(false)
	[x: 10 quote x] x
	[quote (1 + 2)] (1 + 2)
	[first [a b c]] a
	[second "abc"] #"b"
	[third 1.2.3.4] 3
	[fourth [1 2 3 4 5]] 4
	[fifth [1 2 3 4 5]] 5
	[first 3x4] 3
	[second 10:20:30] 20
	[first (1, 2)] 1.0
	[second (1, 2)] 2.0
	[third (1, 2, 3)] 3.0
	[first 15-Mar-2024/10:00+2:00] 15-Mar-2024
	[fifth 15-Mar-2024/10:00+2:00] 2:00
	[last [1 2 3]] 3
	[last "abc"] #"c"
	[last 1.2.3] 3
	[last next [1]] #(none)
	[spec-of func [a "doc"][a]] [a "doc"]
	[body-of func [a][a + 1]] [a + 1]
	[words-of context [a: 1 b: 2]] [a b]
	[values-of context [a: 1 b: 2]] [1 2]
	[keys-of make map! [b 1 "a" 2 c: 3]] [b "a" c]
][
	expect result code
]
expect true [integer? class-of context [a: 1]]
expect-error 'script 'expect-arg [first 1]
expect-error 'script 'expect-arg [last 1x2]
expect-error 'internal 'routines [routine [] []]

; The conversions pass the value unevaluated, a function included, and
; pass the to action's errors on.
foreach [code result] [
	[to-integer "12"] 12
	[to-string 12] "12"
	[to-block "a b"] [a b]
	[to-word "abc"] abc
	[to-set-word 'a] a:
	[to-lit-word 'a] 'a
	[to-get-word 'a] :a
	[to-refinement 'a] /a
	[to-issue "a"] #a
	[to-file "a/b"] %a/b
	[to-url "http://x"] http://x
	[to-tag "a"] <a>
	[to-email "a@b"] a@b
	[to-char 65] #"A"
	[to-float 1] 1.0
	[to-percent 0.5] 50%
	[to-logic 0] #(true)
	[to-pair 3] 3x3
	[to-pair (1.5, 2.5)] 1x2
	[to-pair (-1.9, 7.2)] -1x7
	[to-tuple [1 2 3]] 1.2.3
	[to-time 60] 0:01:00
	[to-binary "A"] #{41}
	[to-paren [a]] (a)
	[to-path [a b]] a/b
	[to-set-path [a b]] a/b:
	[to-get-path [a b]] :a/b
	[to-lit-path [a b]] 'a/b
	[to-money 2] $2.00
	[to-none 1] #(none)
	[to-point2D 1x2] (1.0, 2.0)
][
	expect result code
]
expect bitset! [type? to-bitset "ab"]
expect typeset! [type? to-typeset [integer!]]
expect map! [type? to-map [a 1]]
expect hash! [type? to-hash [a 1]]
expect unset! [type? to-unset 1]
expect-error 'script 'bad-to-arg [to-integer "x"]
expect-error 'script 'bad-to-arg [to-image 1]
