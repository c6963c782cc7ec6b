Zep [Title: "mod, modulo and // over every type they accept"]
; Each row prints the results of mod, modulo and // for one pair of operands
; (or the id of the error they raise); the expected output was taken from the
; plain library definitions, so a faster definition must give the same text;
; integer operands, the smallest integer included, give the exact remainder.

show: func [a b /local r] [
	r: copy []
	foreach f reduce [:mod :modulo func [x y] [x // y]] [
		append r either error? e: try [f :a :b] [reduce [to-word e/id e/where]] [mold e]
	]
	print [mold :a mold :b "->" mold r]
]

foreach [a b] [
	; integers: signs, zero divisor, the extremes
	7 3  -7 3  7 -3  -7 -3  6 3  -6 3  0 5  0 -5  7 0  0 0  1 1
	2147483647 10  2147483646 10  -2147483648 10  -2147483647 10  -2147483648 -1
	5 2147483647  -5 2147483647  -5 -2147483648  1 -2147483648
	; floats, mixed with integers; negligible remainders rounded to zero
	7.5 2  -7.5 2  7.5 -2  -7.5 -2.0  7 2.5  -7 2.5  7.5 0.0  0.0 3  -0.0 3
	0.3 0.1  -0.3 0.1  1.0 0.1  0.7 0.1  5.5 1.1  1e20 3.0  -1e20 3.0
	1 1e20  -1 1e20  -1e-20 1  1e-20 -1  1e16 0.1  0.1 1e-20  2.0 1e-300
	1e308 1e-308  -1e-300 1e300
	; percents
	50% 30%  -50% 30%  50% -30%  50% 0%  7 30%  1.5 25%
	; money, with numbers
	$7 $3  -$7 $3  $7 -$3  $7.25 $2  $7 3  7 $3  -$7.5 2  $7 $0  $0.3 $0.1
	$1000000000 $0.07  -$0.0001 $1
	; chars
	#"a" 10  #"a" #"^(10)"  #"z" -7  #"a" 0  100 #"a"
	; pairs, with numbers
	7x8 3x5  -7x8 3x-5  7x-8 -3x5  7x8 3  -7x-8 3  7 3x4  7x8 0x5  7x8 0
	9x9 4x-4  -1x-1 5x5
	; tuples, with numbers
	10.20.30 3.7.4  10.20.30 3  10.20.30 0.1.1  10.20.30 -3  255.255.255 7.8.9
	1.2.3.4 2.2.2.2
	; times, with numbers
	10:00 3:00  -10:00 3:00  10:00 -3:00  10:30 4  10:00 0:00  1:00:00.5 0:00:00.25
	; types that do not mix
	7x8 1.2.3  10:00 $1  "text" 3  3 "text"  none 1  10:00 3x4
] [show a b]

; Vectors: element by element, with a scalar or with the other vector.
foreach [a b] reduce [
	make vector! [7 -7 6 0]  3
	make vector! [7 -7 6 0]  -3
	make vector! [7 -7 6 0]  make vector! [3 3 -4 5]
	make vector! [float! 64 [7.5 -7.5 0.3]]  0.1
	make vector! [float! 64 [7.5 -7.5 0.3]]  2
	10  make vector! [3 -4 7]
	make vector! [1 2]  0
	make vector! [integer! 8 [-1 2]]  make vector! [integer! 8 [3 -3]]
	make vector! [percent! [50% -5%]]  30%
] [show a b]

; // as an operator binds like the other infix operators.
print mold reduce [7 // 3 + 1  -7 // 3 * 2  1 + 7 // 3  12345 * 1103 + 12345 // 1000003]
