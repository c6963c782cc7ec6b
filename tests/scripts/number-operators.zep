Zep [
	Title: "Operators between integers and floats"
	Purpose: {Operators between plain numbers are combined without a call;
	each must give exactly what the operator's action or native gives when
	called by name, in every place an operator can stand.}
]

cases: [
	1.5 + 2  2 + 1.5  1.5 + 2.25  0.1 + 0.2  2147483647 + 1  -2147483648 - 1
	65536 * 65536  -65536 * 65536  2.5 - 4  4 - 2.5  1e308 * 10.0  -1e308 * 10  3 * 0.5
	1.5 < 2  2 < 1.5  1.0 <= 1  1 >= 1.0  2.5 > 2.5  -0.0 < 0.0  3 > 2.999
	0.30000000000000004 = 0.3  1.0 = 1  2.5 <> 2.5000001  1.5 == 1.5
]
prefix: [+ add - subtract * multiply < lesser? > greater? <= lesser-or-equal?
	>= greater-or-equal? = equal? <> not-equal? == strict-equal?]
double: func [x] [x]
foreach [a op b] cases [
	want: do reduce [select prefix op a b]
	; literals, words, a word assigned, a paren and a call as right operand,
	; a condition, a function's body
	x: a y: b
	truth: either want [1] [2]
	foreach [code expected] reduce [
		reduce [a op b] want
		reduce ['x op 'y] want
		reduce [to set-word! 'z 'x op 'y] want
		reduce ['x op to paren! reduce ['y]] want
		reduce ['x op 'double 'y] want
		reduce ['either 'x op 'y [1] [2]] truth
		reduce ['if 'x op 'y [1]] either want [1] [none]
	][
		got: do code
		unless all [strict-equal? expected got  equal? mold expected mold got] [
			assert-failed "operator" code expected got
		]
	]
	f: func [p q] reduce ['p op 'q]
	expect want [f a b]
]

; A float sum that leaves the integer range goes on as a float.
sum: 0
repeat i 70000 [sum: sum + i]
expect 2450035000.0 [sum]
n: 2147483000
loop 1000 [n: n + 1]
expect 2147484000.0 [n]
