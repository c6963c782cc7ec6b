Zep [
	Title: "The binary value format through system/codecs/zepbin"
]

codec: system/codecs/zepbin
trip: func [value [any-type!] compact?] [codec/decode codec/encode* :value compact?]

; Every datatype with a record form survives both encodings: mold before =
; mold after.
foreach value reduce [
	[1 2 3] [] "hello" "" "h^(e9)llo" "wide ^(4e16)" "^(1F600)" 1.5 -7 0 63 64 -2147483648
	1e300 -0.0 0.1 50% 12.5% 1:02:03 1:00:00.5 #"a" #"^(4e16)" 1x2 -3x4 1.2.3 1.2.3.4.5.6.7.8.9.10.11.12
	$12.34 -$1 $0 'word to set-word! 'x to get-word! 'x to lit-word! 'x /refine #issue %file.txt http://x.y/z
	<tag> me@here.com #(true) #(false) #(none) #(unset) 2026-12-12 2026-12-12/10:00:00+02:00
	1-Jan-1970/0:00 #{} #{DEADBEEF} make bitset! "abc" complement make bitset! "a"
	#[a: 1 b: "x" c: [1]] make hash! [a 1 b 2] make typeset! [integer! string!]
	integer! any-type! [a [b [c]]] to paren! [1 + 2] to path! [a b c] to lit-path! [a b]
	to get-path! [a b] to set-path! [a b] next [1 2 3] next "abc" skip #{0102} 1
	make object! [a: 1 b: [2 3]] make error! "boom"
	func [a [integer!] /r b][a + b] :append :add :+ as-point2D 1 2 as-point3D 1.5 2 -3
	make vector! [1 -2] make vector! [integer! 8 [-1 2]] make vector! [float! 32 [1.5]]
	next make vector! [char! 16 [#"a" #"z"]] make vector! [percent! [5%]]
	make image! 2x3 make image! [2x1 #{FF000000FF00} #{0080}] next make image! [3x1 255.0.0]
][
	foreach compact? [#(true) #(false)][
		expect mold/all :value [mold/all trip :value compact?]
		expect type? :value [type? trip :value compact?]
	]
]

; An image keeps its position and its pixels.
i: trip next make image! [2x1 #{FF000000FF00} #{0080}] true
expect 2 [index? i]
expect 0.255.0.128 [first i]
expect 2x1 [i/size]

; A function of an object reaches the object through self.
foreach compact? [#(true) #(false)][
	o: trip make object! [a: 1 f: func [] [self/a]] compact?
	expect 1 [o/f]
]

; Shared series stay shared, cycles stay cycles.
b: [1 2]
d: trip reduce [b next b] true
assert [same? head d/1 head d/2]
assert [2 = index? d/2]
append d/1 3
expect [1 2 3] [d/1]
b: [x]
append/only b b
d: trip b true
assert [same? d d/2]
s: "abc"
d: trip reduce [s s "abc"] false
assert [same? d/1 d/2]
assert [not same? d/1 d/3]
o: make object! [x: none]
o/x: o
d: trip o true
assert [same? d d/x]
o: make object! [p: make object! [x: [1 2] y: none] e: make error! "boom"]
o/p/y: o/p/x
o/e/arg2: o/p/x
d: trip o false
assert [same? d/p/x d/p/y]
assert [same? d/p/x d/e/arg2]
; A map or hash that holds itself, directly or in a nested block, or that
; a block holds twice: the copies are the one value, with its table.
foreach compact? [#(true) #(false)][
	m: #[a: 1]
	put m 'self m
	put m 'list reduce [m]
	d: trip m compact?
	assert [same? d d/self]
	assert [same? d first d/list]
	put d 'b 2
	expect 2 [select d/self 'b]
	h: make hash! [a 1]
	append/only h h
	append/only h reduce [h]
	d: trip reduce [h next h] compact?
	assert [same? d/1 d/1/3]
	assert [same? head d/1 head d/1/4/1]
	expect 2 [index? d/2]
	append d/1 [k v]
	expect 'v [select d/1/3 'k]
	expect 'v [select d/2 'k]
]
; A repeated key's value that is the map itself (the pair moves when the
; repeated key is dropped).
d: codec/decode #{5A455042494E0201010928048182 81C1280100}
assert [same? d select d 1]
expect [1] [keys-of d]
f: func [a b][a + b]
d: trip reduce [make op! :f :f] true
plus: :d/1
expect 3 [1 plus 2]
expect 3 [d/2 1 2]

; Whatever nesting the encoder writes, the decoder reads back: one level
; deeper is refused when encoding, not when loading.
nest: func [n /local top x] [top: x: copy [] loop n [append/only x x: copy []] top]
deepest: nest 4095
foreach compact? [#(true) #(false)][
	expect mold deepest [mold trip deepest compact?]
	expect-error 'internal 'too-deep [codec/encode* nest 4096 compact?]
]

; Words keep their bindings: global words to system/words, object words to
; the object that comes with them.
d: trip [append none] true
expect :append [get d/1]
o: make object! [a: 1 f: does [a + 1]]
d: trip o true
expect 2 [d/f]
d/a: 10
expect 11 [d/f]
d: trip reduce [o in o 'a] true
d/1/a: 5
expect 5 [get d/2]
; A word whose object the value does not hold keeps a binding to the
; object's words, whose values are not available.
d: trip reduce [in o 'a] true
expect-error 'script 'not-in-context [get d/1]
; An object with handlers keeps them.
d: trip system/locale/currencies false
append d/list 'xyz
expect 'XYZ [pick tail d/list -1]
expect-error 'script 'protected [append d/list 'abcd]

; Integer lead bytes, varints, strings, blocks, tuples and dates at their
; edges (the date is 30 February); a failure names the one-based byte position of
; the failing read.
foreach [data expected] [
	#{5A455042494E020101028581} [5 1]
	#{5A455042494E0201010103} #(none)
	#{5A455042494E020101020500} []
	#{5A455042494E020101060BFFFFFFFF0F} -2147483648
	#{5A455042494E0201010427010203} 1.2.3
	#{5A455042494E02010104070861 62} "ab"
][
	expect expected [codec/decode data]
]
foreach [data position] [
	#{5A455042494E020101030500} 10
	#{5A455042494E02010102C185} 12
	#{5A455042494E020101060BFFFFFFFF10} 16
	#{5A455042494E02010103070300} 12
	#{5A455042494E02010103C10500} 13
	#{5A455042494E02010105C105818004} 13
	#{5A455042494E02010103670D01} 12
	#{5A455042494E020101052F00000100} 11
	#{5A455042494E020101052F002FD40F} 11
	#{5A455042494E02010103070861} 14
	#{5A455042494E020101010D} 11
	#{5A455042494E020101012300} 12
	#{5A455042494E02010101232F00} 12
	#{5A455042494E02010101233000} 12
	#{5A455042494E02010101232E05} 12
	#{5A455042494E0201010135020201} 12
	#{5A455042494E020101013580800401} 12
	; A block, or a map key, that reaches a hash or map still being filled.
	#{5A455042494E020101072402C105010080} 14
	#{5A455042494E02010107280280C1050100} 15
	#{5A455042494E020101072802C128010080} 13
	; A map with a repeated key that holds the hash around it: dropping
	; the repeated pair would move or overwrite that reference.
	#{5A455042494E0201010D2401280681828183 85C1240100} 13
	#{5A455042494E0201010B2401280481C1240100 8182} 13
][
	result: try [codec/decode data]
	expect error! [type? result]
	expect 'zb-invalid-record [result/id]
	expect position [result/arg1]
]

; Short or foreign data, and types without a record form.
expect-error 'script 'invalid-data [codec/decode #{5A455042494E02010000}]
expect-error 'script 'invalid-data [codec/decode #{5A455042494F020101010385}]
expect-error 'script 'invalid-data [codec/decode "ZEPBIN"]
expect-error 'access 'no-codec [codec/encode* :codec/decode true]
expect-error 'access 'no-codec [codec/decode #{5A455042494E020101011D}]

; The codec record.
expect "Zepbin codec" [codec/title]
expect [%.zepbin] [codec/suffixes]
assert [codec/compact?]
expect [1 "a"] [codec/decode codec/encode [1 "a"] none]
assert [same? codec select system/codecs 'zepbin]
