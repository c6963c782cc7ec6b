Zep [
	Title: "catch, throw, try and return"
]

expect 1 [catch [throw 1 2]]
expect 1 [catch [throw/name 1 'a]]
expect 1 [catch/name [throw/name 1 'a] [b a]]
; a named catch lets other names and unnamed throws go on outward
expect 2 [catch [catch/name [throw/name 2 'a] 'b 3]]
expect 2 [catch [catch/name [throw 2] 'a 3]]
expect-error 'script 'invalid-refine-arg [catch/name [throw/name 1 'a] [b 1]]

e: try [1 / 0]
expect 'zero-divide [e/id]
expect 3 [try [1 + 2]]
expect-error 'throw 'break [break]
expect 'break [e: try [break] e/id]
; try/all stops every exit: the break becomes its error, not a broken loop
expect 'break [e: loop 2 [try/all [break]] e/id]
expect 'throw [e: try/all [throw 1] e/id]
expect 8 [loop 3 [try [break/return 8]]]

; return leaves the function from inside nested loops and other natives
f: func [x] [loop 3 [foreach y [1 2] [while [true] [if x = y [return x * 10] break]]] 0]
expect 20 [f 2]
g: func [] [catch [try [all [case [true [reduce [return 5]]]]]] 0]
expect 5 [g]
h: func [] [exit]
expect unset! [type? h]
expect-error 'throw 'return [do [return 1]]
; break inside a called function ends the caller's loop
k: func [] [break]
expect 1 [n: 0 loop 3 [n: n + 1 k] n]

; try and catch with a literal block take a short call; other shapes and
; specs keep the general call and its errors
expect-error 'script 'expect-arg [try [1] + 1]
expect-error 'script 'expect-arg [catch [2] + 1]
my-try: make native! [[block [block!] /all /keep] 70]
expect 3 [my-try [1 + 2]]
expect 'zero-divide [e: my-try [1 / 0] e/id]
other-try: make native! [[block [block!] x] 70]
expect-error 'script 'bad-func-def [other-try [1 + 2] 5]
expect 5 [t: 'try do reduce [t [5]]]
expect unset! [type? try []]
expect [no-value try [undefined-word]] [e: try [try [undefined-word]] reduce [e/id e/where e/near]]
expect 7 [catch [try [throw 7] 8]]
expect 3 [catch/name [try [throw/name 3 'a]] 'a]
; exits pass through them pending
guarded: func [x] [try [catch [return x]] 9]
expect 4 [guarded 4]
expect 3 [n: 0 loop 5 [n: n + 1 try [if n > 2 [break]]] n]
expect 6 [n: 0 repeat i 5 [catch [if odd? i [continue]] n: n + i] n]
; a recursion through them still ends in stack-overflow
deep: func [n] [catch [deep n + 1]]
expect 'stack-overflow [e: try [deep 1] e/id]
