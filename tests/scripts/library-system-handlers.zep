Zep [
	Title: "Handlers of system/state/callbacks, system/locale/currencies, system/options and system/lexer"
]

; callbacks: each of the six flags is a bit of BITS (position n, bit n - 1).
callbacks: system/state/callbacks
foreach [field bits] [
	parse? 2
	deep? 18
	lexer? 19
	port? 51
	parse? 49
	lexer? 48
	deep? 32
	port? 0
][
	set in callbacks field not get in callbacks field
	expect bits [callbacks/bits]
]
; Setting BITS itself sets no bit of its own; a non-integer is put back to 0.
callbacks/bits: 5
expect 5 [callbacks/bits]
callbacks/bits: "x"
expect 0 [callbacks/bits]
callbacks/sort?: 1
expect 4 [callbacks/bits]
callbacks/sort?: none
expect 0 [callbacks/bits]

; currencies: only appending a new three-letter word.
list: system/locale/currencies/list
count: length? list
append list 'xyz
expect count + 1 [length? list]
expect 'XYZ [pick back tail list 1]
expect true [same? system/locale/currencies/list list]
expect "XYZ$1.00" [mold as-money 'xyz 1]
foreach code [
	[append list 'usd]
	[append list 'xyz]
	[append list 'abcd]
	[append list 'ab]
	[append list "abc"]
	[insert list 'qqq]
	[remove list]
	[clear list]
	[change list 'qqq]
	[poke list 1 'qqq]
	[system/locale/currencies/list: []]
][
	expect-error 'script 'protected code
	expect count + 1 [length? system/locale/currencies/list]
]
expect 'AED [pick list 1]
; The list never passes 256 entries.
while [256 > length? list] [
	append list to word! rejoin [#"Q" #"A" + ((length? list) // 26) #"A" + ((length? list) / 26 // 26)]
]
expect 256 [length? list]
expect-error 'script 'protected [append list 'qzz]
expect 256 [length? list]

; float: the printing switches.
expect "0.0" [form 1e-20]
system/options/float/pretty?: false
expect "9.999999999999999e-21" [form 1e-20]
system/options/float/pretty?: true
expect "0.0" [form 1e-20]
system/options/float/full?: true
system/options/float/full?: false
expect [#(true) #(false)] [reduce [system/options/float/pretty? system/options/float/full?]]

; system/lexer/trapper records where the text stopped being valid.
system/lexer/err-pos: none
expect-error 'syntax 'missing [transcode/trace "a [b" :system/lexer/trapper]
expect 3 [system/lexer/err-pos]
system/lexer/err-pos: none
expect [a b] [transcode/trace "a b" :system/lexer/trapper]
expect none [system/lexer/err-pos]

; system/state/interpreted? from the interpreter.
expect true [system/state/interpreted?]

; The ZEPBIN codec's encode: the compact encoding unless compact? says
; otherwise; the target is not used (once the codec is there).
if all [map? system/codecs object? select system/codecs 'zepbin] [
	codec: select system/codecs 'zepbin
	data: [1 "two" [3.0]]
	expect data [codec/decode codec/encode data none]
	expect codec/encode* data true [codec/encode data %unused.zepbin]
	codec/compact?: false
	expect codec/encode* data false [codec/encode data none]
	codec/compact?: true
]
