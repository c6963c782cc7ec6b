Zep [
	Title: "vector!: making, element types, series actions, arithmetic, conversions"
]

; Making: a count of integer zeros, a block of values, or a type, size and contents.
foreach [spec molded] [
	3 "make vector! [0 0 0]"
	[1 2 3] "make vector! [1 2 3]"
	[1.5 -2.0] "make vector! [1.5 -2.0]"
	[#"a" #"b"] {make vector! [#"a" #"b"]}
	[50% 1%] "make vector! [50% 1%]"
	[] "make vector! []"
	[integer! 16 [1 -2 3]] "make vector! [integer! 16 [1 -2 3]]"
	[integer! 8 2] "make vector! [integer! 8 [0 0]]"
	[float! 32 [1 2.5]] "make vector! [float! 32 [1.0 2.5]]"
	[float! [1 2]] "make vector! [1.0 2.0]"
	[char! 8 [#"x"]] {make vector! [char! 8 [#"x"]]}
	[char! []] {make vector! [char! 32 []]}
	[percent! 32 [25%]] "make vector! [percent! 32 [25%]]"
][
	expect molded compose [mold make vector! (reduce [spec])]
]
v: make vector! [integer! 16 [1 -2 3]]
expect "1 -2 3" [form v]
expect v [do mold v]
expect vector! [type? v]
expect true [vector? v]

; Bad specs and values that do not fit.
expect-error 'script 'bad-make-arg [make vector! [integer! 12 [1]]]
expect-error 'script 'bad-make-arg [make vector! [float! 8 [1]]]
expect-error 'script 'bad-make-arg [make vector! ["a" "b"]]
expect-error 'script 'invalid-arg [make vector! [1 "b"]]
expect-error 'script 'invalid-arg [make vector! [1 2.5]]
expect-error 'script 'out-of-range [make vector! [integer! 8 [200]]]
expect-error 'script 'out-of-range [make vector! -1]

; Series actions through the element type.
v: make vector! [10 20 30 40]
expect 4 [length? v]
expect 20 [pick v 2]
expect 40 [last v]
expect none [pick v 5]
expect 30 [v/3]
poke v 1 11
expect 11 [first v]
v/2: 21
expect "make vector! [11 21 30 40]" [mold v]
expect-error 'script 'invalid-arg [poke v 1 1.5]
expect-error 'script 'out-of-range [poke v 9 1]
expect "make vector! [30 40]" [mold skip v 2]
expect "make vector! [21 30]" [mold copy/part next v 2]
expect 3 [index? find v 30]
expect 40 [select v 30]
append v 50
append v [60 70]
expect 7 [length? v]
insert v 5
expect 5 [first v]
expect 70 [take/last v]
expect 5 [take v]
expect "make vector! [11 21 30 40 50 60]" [mold v]
change v 99
expect 99 [first v]
remove v
expect "make vector! [21 30 40 50 60]" [mold v]
reverse v
expect "make vector! [60 50 40 30 21]" [mold v]
expect "make vector! [21 30 40 50 60]" [mold sort v]
expect [21 30 40 50 60] [to block! v]
expect [21 30 40 50 60] [make block! v]
s: make vector! [integer! 8 [3 -1 2 -5]]
expect "make vector! [integer! 8 [-5 -1 2 3]]" [mold sort s]
expect -5 [first s]
expect 2 [index? find s -1]
f: make vector! [2.5 -1.0 0.5]
expect "make vector! [-1.0 0.5 2.5]" [mold sort f]
p: make vector! [50% -10% 1%]
expect "make vector! [-10% 1% 50%]" [mold sort p]
poke f 1 3
expect 3.0 [first f]
c: make vector! [#"b" #"a"]
expect #"a" [last c]
expect "make vector! [#^"a^" #^"b^"]" [mold sort c]

; foreach and the series loops see the elements.
total: 0
foreach x make vector! [1 2 3 4] [total: total + x]
expect 10 [total]
expect 10 [sum make vector! [1 2 3 4]]
expect 2.5 [average make vector! [1 2 3 4]]

; Arithmetic: element-wise with a scalar or a vector of the same length; a new vector.
a: make vector! [1 2 3]
b: a + 1
expect "make vector! [1 2 3]" [mold a]
foreach [code molded] [
	[a + 1] "make vector! [2 3 4]"
	[1 + a] "make vector! [2 3 4]"
	[a - 1] "make vector! [0 1 2]"
	[10 - a] "make vector! [9 8 7]"
	[a * 2] "make vector! [2 4 6]"
	[a / 2] "make vector! [0 1 1]"
	[a // 2] "make vector! [1 0 1]"
	[a + a] "make vector! [2 4 6]"
	[a * 1.5] "make vector! [1 3 4]"
	[(make vector! [1.0 2.0]) * 1.5] "make vector! [1.5 3.0]"
	[(make vector! [1.0 2.0]) + 1] "make vector! [2.0 3.0]"
	[a and 1] "make vector! [1 0 1]"
	[a or 4] "make vector! [5 6 7]"
	[a xor 3] "make vector! [2 1 0]"
	[complement a] "make vector! [-2 -3 -4]"
	[mod a 2] "make vector! [1 0 1]"
][
	expect molded compose [mold (code)]
]
expect-error 'math 'zero-divide [a / 0]
expect-error 'math 'overflow [(make vector! [integer! 8 [100]]) * 2]
expect-error 'script 'invalid-arg [a + make vector! [1 2]]
expect true [equal? a make vector! [1 2 3]]
expect false [equal? a make vector! [1 2 4]]

; The binary format keeps element type, size, position and sharing.
foreach spec [[1 2 3] [integer! 8 [-1 2]] [float! 32 [1.5]] [char! 16 [#"z"]] [percent! [5%]]] [
	v: make vector! spec
	w: system/codecs/zepbin/decode system/codecs/zepbin/encode* v true
	expect mold v [mold w]
	w: system/codecs/zepbin/decode system/codecs/zepbin/encode* v false
	expect mold v [mold w]
]
v: next make vector! [1 2 3]
both: system/codecs/zepbin/decode system/codecs/zepbin/encode* reduce [v v] true
expect 2 [index? first both]
poke first both 1 9
expect 9 [first second both]

; mod and modulo apply to each element.
expect "make vector! [1 1 0]" [mold mod make vector! [-5 7 9] 3]
expect "make vector! [1 0 1]" [mold mod 7 make vector! [2 7 3]]
expect "make vector! [0.5 1.5]" [mold modulo make vector! [2.5 -0.5] 2]
