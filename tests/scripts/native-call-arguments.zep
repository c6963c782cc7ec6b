Zep [
	Title: "Arguments of natives and actions called by their word"
	Purpose: {A native's arguments that are words with plain values or values
	that evaluate to themselves are pushed from one lookup; the word after
	each one is looked up once, to see whether an operator follows, and
	that lookup serves the next argument. These cases sit at its edges:
	operators after an argument, words whose values need the full
	evaluation, arguments of a function's own, errors.}
]

b: [10 20 30]
i: 2
; An operator after an argument, a word or a literal, takes it as its left
; operand; one after the last argument ends the call's value.
expect 30 [pick b i + 1]
expect 30 [pick b 1 + i]
expect 20 [pick [10 20 30] 1 + 1]
expect 20 [pick b i + 1 - 1 + 0 + 1 - 1 - 1 + 1]
expect 12 [add i 10]
expect 14 [add i + 2 10]
expect 40 [multiply i 20]
expect 60 [(pick b i) * 3]
; The word after an argument is the next argument, whatever its value.
f: func [] [3]
expect 30 [pick b f]
expect 30 [pick b (f)]
expect 30 [pick b first [3]]
m: make map! ["alpha" 1 "beta" 2]
k: "beta"
expect 2 [select m k]
expect 2 [select m "BETA"]
expect none [select m "gamma"]
expect 3 [n: select m k n + 1]
; A word naming an operator given as an argument is a value (get-word), an
; operator word in argument position starts an infix expression.
expect op! [type? :+]
expect true [equal? 2 i]
expect false [equal? i 3]
expect true [equal? i 1 + 1]

; Arguments of a function (values on the stack) and of an object's field.
g: func [s n] [pick s n]
expect 20 [g b i]
h: func [s n /local x] [x: n + 1 pick s x]
expect 20 [h b 1]
o: make object! [s: b n: 3]
expect 30 [pick o/s o/n]

; A word with no value, or one naming a function that needs arguments,
; fails as the full evaluation makes it fail.
unset 'nothing
e: try [pick b nothing]
expect [no-value nothing] [reduce [e/id e/arg1]]
e: try [append b]
expect [no-arg append value] [reduce [e/id e/arg1 e/arg2]]
e: try [do [pick b]]
expect [no-arg pick index] [reduce [e/id e/arg1 e/arg2]]

; Types the spec refuses name the call and the argument, whether the value
; came from a word or a literal.
e: try [pick 1 2]
expect reduce ['expect-arg 'pick integer! 'series] [reduce [e/id e/arg1 e/arg2 e/arg3]]
x: 5
e: try [pick x i]
expect reduce ['expect-arg 'pick integer! 'series] [reduce [e/id e/arg1 e/arg2 e/arg3]]
e: try [append x 1]
expect reduce ['expect-arg 'append integer! 'series] [reduce [e/id e/arg1 e/arg2 e/arg3]]
; The error names the call's own place in the code.
e: try [pick b i pick x i]
expect 'pick [e/where]

; Calls in a row, each taking the word after the previous one's last
; argument as its own first word.
c: copy []
append c i append c x append c i + x
expect [2 5 7] [c]
expect [2 5 7 2] [append c pick c 1]

; A refinement named in a path, and the same call without it.
expect 1 [select ["A" 1] "a"]
expect none [select/case ["A" 1] "a"]
expect "[1 2 3]" [mold append/only copy [1 2] 3]

; An argument that is a call named by a word: its value, its errors (named
; at the inner call's place), an exit from within it, and a change it makes
; to the code that holds the call.
c: copy []
expect [20] [append c pick b 1 + 1]
expect 21 [add pick b 1 + 1 1]
expect "10" [form pick b 1]
expect [10 "20"] [append append copy [] pick b 1 form pick b 2]
e: try [append c pick x i]
expect [expect-arg pick pick [append c pick x i]] [reduce [e/id e/arg1 e/where e/near]]
e: try [append c select m]
expect [no-arg select] [reduce [e/id e/arg1]]
e: try [append 5 pick b 1]
expect reduce ['expect-arg 'append integer!] [reduce [e/id e/arg1 e/arg2]]
early: func [] [add return 7 1]
expect 7 [early]
code: [add grow 1 2]
grow: func [n] [append/dup code 0 200 n]
expect 3 [do code]
code: [add shrink 1 2]
shrink: func [n] [clear next next code n]
e: try [do code]
expect [expect-arg add] [reduce [e/id e/arg1]]
