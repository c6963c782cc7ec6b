Zep [
	Title: "Loops, objects and maps as scripts meet them: the cases that went wrong"
]

; Maps and objects that hold themselves: equality and sorting meet each
; pair once, whichever side holds which.
m1: make map! [a 1] m1/a: m1
m2: make map! [a 1] m2/a: m2
n1: make map! [a 1 z 0]
n2: make map! [a 1 z 0]
n1/a: n2 n2/a: n1
o1: make object! [a: none b: 1] o1/a: o1
o2: make object! [a: none b: 1] o2/a: o2
o3: make object! [a: none b: 2] o3/a: o3
foreach [expected code] [
	#(true)  [m1 = m2]
	#(true)  [m1 == m2]
	#(true)  [n1 = n2]
	#(true)  [o1 = o2]
	#(true)  [o1 == o2]
	#(false) [o1 <> o2]
	#(false) [o1 = o3]
	#(false) [o1 < o2]
][
	expect expected code
]
expect 2 [length? sort reduce [m1 m2]]
expect 2 [length? sort reduce [o1 o2]]

; remove-each: an empty words block is refused as foreach refuses it; a
; series remove cannot change is refused as the data argument.
expect-error 'script 'invalid-arg [remove-each [] [1 2] [true]]
e: try [remove-each p make image! 2x2 [true]]
expect [expect-arg remove-each data] [reduce [e/id e/arg1 e/arg3]]
expect image! [e/arg2]
expect 4 [n: 0 remove-each p make image! 2x2 [n: n + 1 false] n]

; A molded object evaluates back to an equal object: word and path values
; are written quoted.
o: make object! [w: 'x p: 'sys/ver s: "s" b: [1 two] m: #[k 1]]
expect {make object! [w: 'x p: 'sys/ver s: "s" b: [1 two] m: #[k: 1]]} [mold/flat o]
expect true [o = do mold o]
expect 'sys/ver [get in do mold o 'p]

; An error prints whatever its arguments and near code hold: a value too
; deep to mold whole is written as far as the message shows it.
deep: [] loop 5000 [deep: reduce [deep]]
e: try [cause-error 'script 'invalid-arg reduce [deep]]
text: form e
expect "*** Script Error: invalid argument: [[[[" [copy/part text 40]
expect 36 + 80 [(index? find text #"^/") - 1]
e: make error! 309
e/near: deep
expect "*** Near : [[[[[[[[" [copy/part find form e "*** Near" 19]
