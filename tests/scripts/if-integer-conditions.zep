Zep [
	Title: "if and unless with simple integer conditions"
	Purpose: {A comparison of two integers or an integer test followed by
	the block is read in one pass, whether the if or unless starts a block
	or follows other expressions; any other shape of the same words must
	give what the general call gives.}
]

; Each operator, operands as words and literals, if and unless, taken and
; not, as a block's first expression, after another one and as a
; function's body.
n: 7 m: 9
cases: [
	[if n = 7 [1]] 1 [if n = 8 [1]] none [if n == 7 [1]] 1 [if n <> 7 [1]] none
	[if n < m [1]] 1 [if m < n [1]] none [if n > 6 [1]] 1 [if n <= 6 [1]] none
	[if n >= 7 [1]] 1 [unless n = 7 [1]] none [unless n = 8 [1]] 1
	[if even? n [1]] none [if odd? n [1]] 1 [unless zero? n [1]] 1
	[if positive? -1 [1]] none [if negative? -1 [1]] 1 [unless even? 8 [1]] none
]
foreach [code result] cases [
	if word? result [result: none]
	expect result code
	expect result head insert copy code 0
	f: func [n] code
	expect result [f n]
]

; What follows the block still runs when the block does not, and the
; block's own value is the result when it runs.
expect 5 [do [if n = 1 [3] 5]]
expect 3 [do [if n = 7 [3]]]
expect 4 [do [if n = 7 [3] 4]]
k: 0
repeat i 10 [if odd? i [continue] if i > 6 [break] k: k + i]
expect 12 [k]
first-even: func [b] [foreach x b [if even? x [return x]] none]
expect 4 [first-even [1 3 4 5 6]]
expect none [first-even [1 3]]

; Shapes that look alike but leave the short reading: a float operand, an
; operator after the block, a second operator, an operand that is no
; number, and words that name other values.
expect 1 [do [if n = 7.0 [1]]]
expect 2 [do [if n + 1 = 8 [2]]]
expect-error 'script 'expect-arg [do [if n = 7 [1] + 1]]
expect-error 'script 'expect-arg [do [0 if n = 7 [1] + 1]]
expect none [do [if n = "a" [1]]]
expect-error 'script 'invalid-compare [do [if n < "a" [1]]]
expect-error 'script 'expect-arg [do [if even? "a" [1]]]
expect 3 [do [if even? 2.0 [3]]]
flag: true
expect 4 [do [if flag [4]]]
expect-error 'script 'no-value [do [if undefined-n = 7 [1]]]
ctx: context [
	even?: func [x] [false]
	r: do [unless even? 2 [2]]
]
expect 2 [ctx/r]

; A native made with if's entry and another spec takes the general call at
; the head of a block too.
my-if: make native! [[a [any-type!] b [block!] c] 1]
expect 10 [do [my-if n = 7 [10] 11]]

; Errors in the block that runs name the conditional and the block.
e: try [0 if n = 7 [undefined-word]]
expect [no-value if [undefined-word]] [reduce [e/id e/where e/near]]
e: try [unless even? n [1 undefined-word]]
expect [no-value unless [undefined-word]] [reduce [e/id e/where e/near]]

; Exits in the block that runs, and recursion through it.
hit: func [limit] [repeat i limit [if i = 3 [return i * 10]] 0]
expect [30 0] [reduce [hit 5 hit 2]]
down-to: func [k] [if k > 0 [down-to k - 1]]
expect none [down-to 5]
deeper: func [k] [if k > 0 [deeper k + 1]]
expect-error 'internal 'stack-overflow [deeper 1]
deeper-after: func [k] [k if k > 0 [deeper-after k + 1]]
expect-error 'internal 'stack-overflow [deeper-after 1]
later: func [limit] [repeat i limit [0 if i = 3 [return i * 10]] 0]
expect [30 0] [reduce [later 5 later 2]]
