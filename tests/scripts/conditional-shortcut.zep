Zep [
	Title: "if, unless and either with a plain condition and literal blocks"
	Purpose: {These calls take a short path: the condition and the blocks
	are taken without the argument loop, and an if or unless whose block
	does not run marks no frame. Results, errors and where they point must
	be those of the general call.}
]

; Results where a value is pushed, stored as a function's result, or
; chosen by nesting.
expect reduce [none 2 none 5] [reduce [if false [1] 2 unless true [3] either 1 > 2 [4] [5]]]
not-reached: func [] [if 1 > 2 [3]]
expect none [not-reached]
unless-of: func [x] [unless x [7]]
expect reduce [none 7 7] [reduce [unless-of true unless-of false unless-of none]]
expect reduce [1 none none 4 5] [reduce [if true [1] if false [2] if none [3] if 0 [4] if "" [5]]]
expect 'b [either 1 = 1 [either 2 = 3 ['a] ['b]] ['c]]
count-down: func [n] [either n < 1 [n] [count-down n - 1]]
expect 0 [count-down 5]

; Comparisons of two integers give their truth directly; other operands,
; chained operators and overflows take the plain expression's way.
x: 3
expect reduce [1 2 3 4 5 6 none] [
	reduce [if 1 < 2 = true [1] if 2 > 1 [2] if 1.5 < 2 [3] if x [4] if x = 3.0 [5]
		if 2 + 1 = x [6] unless 1 = 1 [7]]
]
expect [1 0 1 0 1] [
	reduce [either 2 >= 2 [1] [0] either -1 <= -2 [1] [0] either x == 3 [1] [0]
		either x <> 3 [1] [0] either 2147483647 + 1 > 0 [1] [0]]
]
expect-error 'script 'invalid-compare [if x > "a" [1]]

; A condition that assigns is evaluated in the call's frame, once.
x: 0
expect true [if x: 1 > 0 [x]]

; Shapes left to the general call keep its errors: an operator after the
; block, a block argument that is not a block, an unset condition.
expect-error 'script 'expect-arg [if true [1] + 1]
expect-error 'script 'expect-arg [if true 5]
expect-error 'script 'expect-arg [either true [1] 2]
expect-error 'script 'no-return [either () [1] [2]]

; A native made with the entry of if but another spec runs the general call.
my-if: make native! [[a [any-type!] b [block!] c] 1]
expect 10 [my-if true [10] 11]

; Errors inside a block that runs name the conditional and the block.
e: try [either 1 < 2 [undefined-word] [2]]
expect [either [undefined-word]] [reduce [e/where e/near]]
e: try [if 1 < 2 [undefined-word]]
expect [if [undefined-word]] [reduce [e/where e/near]]

; Recursion through taken branches still ends in stack-overflow.
deeper: func [n] [if n > 0 [deeper n + 1]]
expect-error 'internal 'stack-overflow [deeper 1]

; A condition that is no plain expression is evaluated once, in the
; conditional's frame, then the literal blocks are taken as they stand.
calls: 0
counted: func [v] [calls: calls + 1 :v]
expect reduce [1 none 2 3 none] [
	reduce [if counted true [1] if counted false [1] either counted 0 [2] [9]
		unless counted none [3] unless counted 1 [4]]
]
expect 5 [calls]
n: 0
expect 5 [if n: counted 5 [n]]
expect 6 [calls]
nothing: func [] [exit]
expect 1 [if nothing [1]]
expect-error 'script 'no-return [either nothing [1] [2]]
; Arguments that are not literal blocks go on with the general call.
b: [8]
expect 8 [if counted true b]
expect-error 'script 'expect-arg [if counted true 5]
expect-error 'script 'expect-arg [either counted true [1] 2]
expect-error 'script 'expect-arg [if counted true [1] + 1]
expect-error 'script 'no-arg [if counted true]
; Errors and exits met while the condition is evaluated.
e: try [if (undefined-word) [1]]
expect [if [undefined-word]] [reduce [e/where e/near]]
leave-early: func [] [if return 3 [4] 5]
expect 3 [leave-early]
expect 2 [loop 1 [if (break/return 2) [1]] ]

; A leading if or unless whose block does not run is taken with the
; expressions that follow; one whose block runs takes the call.
expect none [(if 1 > 2 [1])]
expect none [(unless 2 > 1 [1])]
expect 5 [(if 1 > 2 [1] 5)]
expect 4 [(if none [1] y: 3 y + 1)]
expect 7 [(if 2 > 1 [7])]
expect 9 [(if false [1] if true [9])]
only-if: func [n] [if n = 7 [return n] n + 100]
expect reduce [7 101] [reduce [only-if 7 only-if 1]]
steps: 0
loop 10 [if steps > 3 [break] steps: steps + 1]
expect 4 [steps]

; Tests of an integer's parity or sign as conditions.
expect reduce [1 none 2 3 none 4 5] [
	reduce [if even? 2 [1] if odd? 2 [1] either zero? 0 [2] [9] unless negative? 1 [3]
		if positive? 0 [0] either odd? -3 [4] [0] unless even? -1 + 2 [5]]
]
expect 1 [if even? 2.0 [1]]
expect-error 'script 'expect-arg [if even? "a" [1]]

; A taken if or unless whose block starts with an exit makes it pending at
; once; an exit with no receiver, or return without its value, takes the
; call and its error.
first-over: func [n] [repeat i 10 [if i > n [return i * 100]] 0]
expect reduce [400 0] [reduce [first-over 3 first-over 20]]
odds: copy [] repeat i 6 [if even? i [continue] append odds i]
expect [1 3 5] [odds]
below: copy [] repeat i 6 [unless i < 4 [break] append below i]
expect [1 2 3] [below]
exits-early: func [] [if true [exit] 5]
expect unset! [type? exits-early]
expect 42 [loop 2 [if true [break/return 42]] ]
e: try [if true [continue]]
expect [continue continue] [reduce [e/id e/where]]
bare-return: func [] [if true [return]]
e: try [bare-return]
expect [no-arg return] [reduce [e/id e/where]]
e: try [if true [return 1]]
expect [return return] [reduce [e/id e/where]]

; The chosen block's leading plain expressions run before the conditional's
; frame is marked; a block plain to its end needs no frame, any other goes
; on in the frame from its first other expression. Each value, assignment,
; error and exit is as the general call gives it.
expect reduce [3 2.5 "a" 7] [
	reduce [either true [1 + 2] [0] either 1 < 2 [1.0 + 1.5] [0] if true ["a"] unless false [z: 7]]
]
expect 7 [z]
expect reduce [true true true] [
	reduce [unset? either true [] [1] unset? if true [] unset? unless none []]
]
calls: 0
w: 0
expect 15 [either 2 > 1 [w: w + 1 v: w * 10 counted v + 5] [0]]
expect reduce [1 10 1] [reduce [w v calls]]
expect 30 [if true [w: w + 1 1 counted w * 10 + 10]]
expect reduce [2 2] [reduce [w calls]]
e: try [either 1 < 2 [w: w + 1 undefined-word] [2]]
expect reduce ['either [undefined-word] 3] [reduce [e/where e/near w]]
e: try [if true [w: 5 w + "a"]]
expect reduce ['+ [w + "a"] 5] [reduce [e/where e/near w]]
plain-return: func [n] [either n > 0 [n: n * 2 return n + 1] [0] 99]
expect reduce [7 99] [reduce [plain-return 3 plain-return 0]]
expect 8 [loop 3 [either true [w: 8 break/return w] [1]]]
passes: 0
loop 5 [either passes > 1 [passes: passes + 10 continue] [passes: passes + 1]]
expect 32 [passes]
base-case: func [n] [either n < 2 [n * 1] [(base-case n - 1) + (base-case n - 2)]]
expect 55 [base-case 10]
; A block that goes on in the frame after its plain expressions overflows
; at the depth of one that starts with the call.
reached: 0
deep-plain: func [n] [reached: n either n > 0 [m: n deep-plain n + 1] [0]]
expect-error 'internal 'stack-overflow [deep-plain 1]
plain-depth: reached
deep-call: func [n] [reached: n either n > 0 [deep-call n + 1] [0]]
expect-error 'internal 'stack-overflow [deep-call 1]
expect plain-depth [reached]

; A chosen block that starts with a call, a paren or a path runs from its
; head in the frame: values, exits and errors (where and near) are the
; general call's.
twice: func [x] [x * 2]
o: make object! [a: 1]
expect [6 9 1] [reduce [either true [twice 3] [0] either false [0] [(twice 4) + 1] either true [o/a] [0]]]
inner-if: func [n] [either n > 0 [if n > 5 [return 100] n] [0]]
expect [100 2 0] [reduce [inner-if 7 inner-if 2 inner-if 0]]
paren-return: func [n] [either n > 0 [(return n * 3) 5] [0] 99]
expect [6 99] [reduce [paren-return 2 paren-return 0]]
expect 9 [loop 3 [either true [(break/return 9)] [1]]]
; A chosen block whose index is past its head runs from its index.
expect [10 7] [reduce [
	do compose/only [either true (next [1 (2 + 3) * 2]) [0]]
	do compose/only [either false [0] (at [1 2 (3 + 4)] 3)]
]]
e: try [either 1 < 2 [(undefined-word)] [2]]
expect [no-value either [undefined-word]] [reduce [e/id e/where e/near]]
e: try [either 1 < 2 [undefined-word + 1] [2]]
expect [no-value either [undefined-word + 1]] [reduce [e/id e/where e/near]]
e: try [either 1 > 2 [1] [o/b]]
expect [unset-path either [o/b]] [reduce [e/id e/where e/near]]
e: try [either true [twice "a"] [0]]
expect [expect-arg * [x * 2]] [reduce [e/id e/where e/near]]

; A leading if or unless whose block is plain to its end runs it without a
; frame, and the expressions after it go on; one whose block starts plain
; and goes on with a call keeps what the plain part did.
total: 0
expect 3 [(if 2 > 1 [total: total + 3] total)]
expect 9 [(unless 2 > 3 [4 + 5])]
expect reduce [1 6] [reduce [(if even? 4 [total: total - 2 1]) total + 5]]
expect 10 [(if odd? 3 [total: 5 twice total])]
expect 5 [total]
e: try [(if true [total: 6 undefined-word])]
expect reduce ['if [undefined-word] 6] [reduce [e/where e/near total]]
e: try [if even? 2 [total: 7 twice "a"]]
expect reduce ['expect-arg '* [x * 2] 7] [reduce [e/id e/where e/near total]]

; The condition's first word is looked up once, for the test of an
; integer and for a plain value alike; a word redefined between runs takes
; its new value, a test that is no longer one takes the general call.
body: [if even? n [return 'even] if n [return 'set] 'none]
classify: func [n] body
expect reduce ['even 'set] [reduce [classify 2 classify 3]]
saved-even: :even?
even?: func [x] [x = 3]
expect reduce ['set 'even] [reduce [classify 2 classify 3]]
even?: :odd?
expect reduce ['set 'even] [reduce [classify 2 classify 3]]
even?: :saved-even
expect 'even [classify 4]
n: 4
if-probe: [if n [1]]
expect 1 [do if-probe]
n: none
expect none [do if-probe]
n: false
expect none [do if-probe]
