Zep [
	Title: "text values whose text is odd mold to text that loads back"
	Purpose: {
		mold writes each of these values in its literal notation; loading
		that text (inside a block, so that nothing at the start of the text
		is taken for a byte-order mark) gives a value of the same type,
		strictly equal to it. Words keep a U+FEFF at the start of their
		spelling.
	}
]

load-back: func [value text /local loaded][
	loaded: transcode rejoin ["[" text "]"]
	expect 1 [length? loaded]
	loaded: first loaded
	expect 1 [length? loaded]
	first loaded
]

odd-texts: [
	"" {a"b} "{" "}" "a}b" "}{" "^^" "a^^(41)" "a^/b" "^-" "^@" "^(1E)" "^~"
	"^(80)" "^(9F)" "^(A0)" "^(FEFF)x" "x^(FEFF)" "^(2028)" "^(FFFE)"
	"^(10000)" "^M" "^(1F)" {"} "%" "a%20b" "a b" ";" "[" "\"
]

; Each row: how a value is made from text, and the texts the literal can carry.
foreach [maker texts] reduce [
	[to string! t]  odd-texts
	[to file! t]    odd-texts
	[to tag! t]     [
		"a" "a b" {a "b"} {a ">"} "a '>'" "a=b" "a-" "a/" "a^(FEFF)"
		"^(FEFF)a" "a{b" "a}b" "^(10000)" {img src="x" alt='y'}
	]
	[to email! t]   [
		"a@b" "a.b@c.d" "a-b@c" "a+b@c" "1@b" "a@b%c" "^(E9)@^(FEFF)"
		"a@^(10000)" "a_b@c-d.e"
	]
	[to issue! t]   ["a" "a.b" "1" "a'b" "a=b" "a^(FEFF)" "^(FEFF)a" "a-b+c"]
	[to word! t]    ["a" "a'b" "^(FEFF)x" "x^(FEFF)" "a^(E9)" "+" "a.b"]
][
	foreach t texts [
		value: do maker
		foreach text reduce [mold value mold/all value] [
			loaded: load-back value text
			unless all [
				equal? type? value type? loaded
				strict-equal? value loaded
			][
				print [type? value text "loads back as" type? loaded mold loaded]
				expect value [loaded]
			]
		]
	]
]

; The kinds of word keep their spelling whole, a leading U+FEFF included.
foreach type reduce [word! set-word! lit-word! get-word! refinement! issue!][
	value: to type to word! "^(FEFF)x"
	expect "^(FEFF)x" [to string! value]
	expect value [load-back value mold value]
]
