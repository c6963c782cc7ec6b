; via-stdin
; Redirected input feeds the console line by line: results after "==",
; errors printed, open brackets gather lines, Esc abandons, halt returns.
x: 1
print x + 1

[1 2
3]
f: func [n] [

	n * 2
]
f 21
g: func [x] [
	print [x "in a block"]
]
g 1
"abc"
1.5
1 + "a"
]
print "escaped" (

x: 10
halt
(print "inside"  halt)
a: {two
lines}
system/console/prompt: does ["custom> "]
x
system/console/prompt: does [1 / 0]
print mold system/console/prompt
system/console/result: does [1 / 0]
7
system/console/result: "=>"
8
print [x "gathered at the end"
