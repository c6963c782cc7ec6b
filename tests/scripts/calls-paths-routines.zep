Zep [
	Title: "Object fields read through paths, routine calls, calls from natives"
	Purpose: {A path step that reads an object's field keeps a guess of the
	field's index per object and word; routines named by words and
	functions called by natives (sort's comparator) take short paths. The
	values, errors and where they point must be those of the general
	evaluation.}
]

; Many objects (more than the guesses kept), fields in different orders,
; any spelling: each object answers its own field.
objs: make block! 0
repeat i 600 [
	append objs either odd? i [make object! [a: i b: i * 2]] [make object! [b: i * 2 z: 0 a: i]]
]
sum: 0
foreach o objs [sum: sum + o/a + o/B]
expect 540900 [sum]
p: make object! [a: 1 b: 2]
q: make object! [b: 20 a: 10]
f: func [o] [o/a]
expect [1 10 1 10] [reduce [f p f q f p f q]]

; Objects made, dropped and collected: new ones, perhaps on the same
; nodes, with other layouts, still answer their own fields.
repeat round 3 [
	objs: make block! 0
	repeat i 300 [append objs make object! [pad: round x: i * round]]
	recycle
	sum: 0
	foreach o objs [sum: sum + o/x]
	expect 45150 * round [sum]
]

; Unset and missing fields, nested objects, a changed field.
p/b: none
expect none [p/b]
unset in p 'a
expect-error 'script 'unset-path [p/a]
expect-error 'script 'unset-path [p/nothing]
n: make object! [inner: make object! [v: 7]]
expect 7 [n/inner/v]
n/inner/v: 8
expect 8 [n/inner/v]
n/inner: make object! [w: 1 v: 9]
expect 9 [n/inner/v]

; A function field is called with its arguments; a get-path gives it.
o: make object! [total: 0 add: func [step] [total: total + step] twice: func [x] [x * 2]]
repeat i 10 [o/add i]
expect 55 [o/total]
expect 8 [o/TWICE 4]
expect function! [type? :o/twice]
e: try [o/twice]
expect [no-arg twice x] [reduce [e/id e/arg1 e/arg2]]

; A field read or method called again through one path sees every change
; of the field, however it is made, and the fields of the object the word
; names now.
o: make object! [v: 1 m: func [] [1]]
seen: copy []
repeat i 4 [
	append seen o/v
	append seen o/m
	switch i [
		1 [o/v: 2 o/m: func [] [2]]
		2 [set in o 'v 3 set in o 'm func [] [3]]
		3 [o: make o [v: 4 m: func [] [4]]]
	]
]
expect [1 1 2 2 3 3 4 4] [seen]
unset in o 'v
expect-error 'script 'unset-path [o/v]

; Fields read through paths as operands, assigned values, arguments and
; conditions; a function field is called, and a missing, unset or
; mistyped field gives the error of the general evaluation.
pt: make object! [x: 3 y: 4.5 s: "ab" inner: make object! [v: 2] f: func [] [10] u: none]
unset in pt 'u
expect 10.5 [1 + pt/x + pt/y + pt/inner/v]
v: pt/s
expect true [same? v pt/s]
expect [13 7 #(true)] [reduce [pt/x + pt/f pt/f - pt/x pt/x < pt/y]]
expect [4 10 2] [reduce [pt/x + 1 pt/f pt/inner/v]]
expect 6442450941.0 [pt/x * 2147483647]
expect 6 [either pt/x > 2 [pt/x * 2] [0]]
g: func [o] [o/x * 2]
expect 6 [g pt]
e: try [1 + pt/u]
expect [unset-path + [1 + pt/u]] [reduce [e/id e/where e/near]]
e: try [1 + pt/missing]
expect [unset-path + [1 + pt/missing]] [reduce [e/id e/where e/near]]
e: try [1 + pt/s]
expect [expect-arg + [1 + pt/s]] [reduce [e/id e/where e/near]]
e: try [x: 1 + pt/x / 0]
expect [zero-divide / [x: 1 + pt/x / 0]] [reduce [e/id e/where e/near]]
n: 5
e: try [1 + n/x]
expect [bad-path-type + [1 + n/x]] [reduce [e/id e/where e/near]]

; Traced, a path read as an operand and a method called through a path
; show every step of the walk.
events: copy []
tracer: func [event code offset value ref frame] [append events event]
do/trace [t: 1 + pt/x pt/f] :tracer
expect [init enter fetch push fetch push fetch open fetch enter fetch push fetch push exit push
	call return set expr fetch enter fetch push fetch push open call prolog enter fetch push
	expr exit epilog return return exit push expr exit end] [events]

; Routines named by words: results, type errors and missing arguments.
expect reduce [true false true] [reduce [integer? 1 block? 1 none? none]]
expect true [all [integer? 1 not vector? 1]]
e: try [do [integer?]]
expect [no-arg integer? value] [reduce [e/id e/arg1 e/arg2]]

; A comparator called by sort: typed arguments, /local words, refusals.
expect [1 2 3 5] [sort/compare [3 1 5 2] func [a [integer!] b [integer!] /local t] [t: a < b t]]
e: try [sort/compare [3 "x" 1] func [a [integer!] b [integer!]] [a < b]]
expect reduce ['expect-arg string!] [reduce [e/id e/arg2]]
expect [3 2 1] [sort/compare [1 2 3] func [a b] [a > b]]

; Reads through objects only take a short walk; whatever it does not
; cover (a native at the end, a function before the end, a block or a
; paren on the way) gives what the general walk gives.
m: make object! [
	plus: :add
	inner: make object! [v: 5 blk: [10 20] f: func [x /twice] [either twice [x * 2] [x]]]
	k: 'v
]
expect 3 [m/plus 1 2]
expect 7 [m/inner/f 7]
expect 14 [m/inner/f/twice 7]
expect 20 [m/inner/blk/2]
expect 5 [m/inner/(m/k)]
field: 'v
expect 5 [m/inner/:field]
expect [5 9] [reduce [m/inner/v 4 + m/inner/v]]
expect function! [type? :m/inner/f]
expect-error 'script 'bad-path-type [m/inner/v/x]
expect-error 'script 'unset-path [m/inner/w]
; A call through the path keeps its errors' Where and Near.
m/inner/f: func [x] [x + "a"]
e: try [m/inner/f 1]
expect [+ [x + "a"]] [reduce [e/where e/near]]
e: try [m/inner/f]
expect [no-arg f x] [reduce [e/id e/arg1 e/arg2]]
; A field added to the object later is found; a path held by a function
; sees rebinding of its first word between runs.
g: func [] [m/inner/v]
expect 5 [g]
m/inner: make m/inner [extra: 1 v: 6]
expect [6 1] [reduce [g m/inner/extra]]
m: make object! [inner: make object! [v: 'other]]
expect 'other [g]

; Sets through objects: the last field set as the object sets it, its
; on-change* seeing the word, old and new values; the set's value is the
; path's value; what the short walk leaves gives the general walk's answer.
log: copy []
w: make object! [
	inner: make object! [
		v: 1 blk: [1 2] at: 3x4
		on-change*: func [word old new] [append log reduce [word :old :new]]
	]
]
expect 5 [w/inner/v: 5]
expect 6 [w/INNER/V: 6]
expect [v 1 5 v 5 6] [log]
expect 6 [w/inner/v]
w/inner/blk/2: 9
expect [1 9] [w/inner/blk]
w/inner/at/x: 7
expect 7x4 [w/inner/at]
expect-error 'script 'invalid-path [w/inner/self: 1]
expect-error 'script 'unset-path [w/inner/nothing: 1]
expect-error 'script 'bad-path-type [w/inner/v/x: 1]
unset in w/inner 'v
w/inner/v: 'back
expect 'back [w/inner/v]
sum: 0
s: make object! [n: 0]
repeat i 100 [s/n: s/n + i]
expect 5050 [s/n]
