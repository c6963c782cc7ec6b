Zep [Title: "A flat mold of a function value is one line that loads back to the same spec and body"]

f: func [
	"Adds one"
	x [integer!] "A number"
][
	either x > 0 [
		x + 1
	][
		0
	]
]
plus: make op! func [a b] [
	a + b
]
foreach [name value] reduce [
	'function :f
	'op :plus
	'native :if
	'action :append
	'routine :system/console/init
	'in-a-block reduce ['handler :f]
][
	text: mold/flat get/any 'value
	if find text #"^/" [assert-failed "one line" reduce [name] "no line end" text]
]
; The flat text loads back to the same function.
g: do mold/flat :f
expect true [equal? spec-of :f spec-of :g]
expect true [equal? body-of :f body-of :g]
expect 3 [g 2]
; Cut to a length, it stays within it.
expect 20 [length? mold/flat/part :f 20]
; Without /flat the body keeps its lines.
expect true [to logic! find mold :f #"^/"]
