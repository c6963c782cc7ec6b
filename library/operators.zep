Zep [
	Title: "Infix operators"
	Purpose: {
		The infix operators, each an op! made from the action, native,
		function or routine that does the work (the shift operators wrap
		the shift routines: SHIFT itself takes refinements, which an
		operator cannot pass).
	}
]

+: make op! :add
-: make op! :subtract
*: make op! :multiply
/: make op! :divide
//: make op! :modulo
%: make op! :remainder
**: make op! :power
; The lexer reads "=:" as a malformed token, so = is set through its lit-word.
set '= make op! :equal?
==: make op! :strict-equal?
<>: make op! :not-equal?
<: make op! :lesser?
>: make op! :greater?
<=: make op! :lesser-or-equal?
>=: make op! :greater-or-equal?
=?: make op! :same?
and: make op! :and~
or: make op! :or~
xor: make op! :xor~
<<: make op! :shift-left
>>: make op! :shift-right
>>>: make op! :shift-logical
