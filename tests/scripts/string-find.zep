Zep [
	Title: "find and select on text and binary!: every mode against an outside oracle"
]

; Each text is followed by its patterns, each with the answers (index? of
; the result, or none) of: find, find/case, find/last, find/last/case,
; find/tail, find/match, find/reverse from the tail, find/part 4 and
; find/skip 2. Texts of one-, two- and four-byte units. The answers come from
; Python's str.find, str.rfind and str.startswith on the texts folded one
; code point to one upper-case code point (case-insensitive modes) or as
; they are (/case), with this generator:
;
;   def up(s):
;       return "".join(c.upper() if len(c.upper()) == 1 else c for c in s)
;   def at(i):
;       return "none" if i < 0 else str(i + 1)
;   def answers(t, p):
;       f, g = up(t), up(p)
;       skip = [i for i in range(0, len(t), 2) if f.startswith(g, i)]
;       return [at(f.find(g)), at(t.find(p)), at(f.rfind(g)), at(t.rfind(p)),
;               at(f.find(g) + len(p) if f.find(g) >= 0 else -1),
;               at(0 if f.startswith(g) else -1), at(f.rfind(g)),
;               at(f[:4].find(g)), at(skip[0] if skip else -1)]
;   for t, ps in CASES:  # the texts and patterns below
;       print(f'\t"{t}" [')
;       for p in ps:
;           print(f'\t\t"{p}" [{" ".join(answers(t, p))}]')
;       print("\t]")
cases: [
	"http://example.com/a/b" [
		"//" [6 6 6 6 8 none 6 none none]
		"/" [6 6 21 21 7 none 21 none 7]
		"http" [1 1 1 1 5 1 1 1 1]
		"HTTP" [1 none 1 none 5 1 1 1 1]
		"/b" [21 21 21 21 23 none 21 none 21]
		"b" [22 22 22 22 23 none 22 none none]
		"com/" [16 16 16 16 20 none 16 none none]
		"x" [9 9 9 9 10 none 9 none 9]
		"http://example.com/a/bc" [none none none none none none none none none]
	]
	"Hello World hello" [
		"hello" [1 13 13 13 6 1 13 none 1]
		"o" [5 5 17 17 6 none 17 none 5]
		"O W" [5 none 5 none 8 none 5 none 5]
		"world" [7 none 7 none 12 none 7 none 7]
		"Hello World hello" [1 1 1 1 18 1 1 none 1]
		"lo " [4 4 4 4 7 none 4 none none]
	]
	"aaaab" [
		"aab" [3 3 3 3 6 none 3 none 3]
		"b" [5 5 5 5 6 none 5 none 5]
		"aa" [1 1 3 3 3 1 3 1 1]
		"ab" [4 4 4 4 6 none 4 none none]
		"A" [1 none 4 none 2 1 4 1 1]
	]
	"a/b//c.d" [
		"//" [4 4 4 4 6 none 4 none none]
		"/" [2 2 5 5 3 none 5 2 5]
		"." [7 7 7 7 8 none 7 none 7]
		"c.D" [6 none 6 none 9 none 6 none none]
		"5" [none none none none none none none none none]
	]
	"été Été ÉTÉ" [
		"été" [1 1 9 1 4 1 9 1 1]
		"ÉT" [1 9 9 9 3 1 9 1 1]
		"É" [1 5 11 11 2 1 11 1 1]
		"t" [2 2 10 6 3 none 10 2 none]
		"é " [3 3 7 7 5 none 7 3 3]
	]
	"ÿŸ µΜ" [
		"ÿ" [1 1 2 1 2 1 2 1 1]
		"Ÿ" [1 2 2 2 2 1 2 1 1]
		"µ" [4 4 5 4 5 none 5 4 5]
		"μ" [4 none 5 none 5 none 5 4 5]
		"Ÿ µ" [2 2 2 2 5 none 2 2 none]
	]
	"ωΩ omega ΩΜΕΓΑ" [
		"ω" [1 1 10 1 2 1 10 1 1]
		"Ω" [1 2 10 10 2 1 10 1 1]
		"ωmega" [none none none none none none none none none]
		"ΜΕΓΑ" [11 11 11 11 15 none 11 none 11]
		"μεγα" [11 none 11 none 15 none 11 none 11]
		"O" [4 none 4 none 5 none 4 4 none]
	]
	"日本語のテキスト日本" [
		"日本" [1 1 9 9 3 1 9 1 1]
		"テ" [5 5 5 5 6 none 5 none 5]
		"本語" [2 2 2 2 4 none 2 2 none]
		"x" [none none none none none none none none none]
		"ト日本" [8 8 8 8 11 none 8 none none]
	]
	"𐐨𐐀 x𐐨y" [
		"𐐨" [1 1 5 5 2 1 5 1 1]
		"𐐀" [1 2 5 2 2 1 5 1 1]
		"x𐐀" [4 none 4 none 6 none 4 none none]
		"Y" [6 none 6 none 7 none 6 none none]
		"𐐀 X" [2 none 2 none 5 none 2 2 none]
	]
	"naïve ÿ µ" [
		"Ÿ" [7 none 7 none 8 none 7 none 7]
		"Μ" [9 none 9 none 10 none 9 none 9]
		"ÿ µ" [7 7 7 7 10 none 7 none 7]
		"Ï" [3 none 3 none 4 none 3 3 3]
		"NAÏVE" [1 none 1 none 6 1 1 none 1]
	]
	"ab" [
		"abc" [none none none none none none none none none]
		"b" [2 2 2 2 3 none 2 2 none]
		"B" [2 none 2 none 3 none 2 2 none]
	]
]

modes: [
	[find s p] [find/case s p] [find/last s p] [find/last/case s p] [find/tail s p]
	[find/match s p] [find/reverse tail s p] [find/part s p 4] [find/skip s p 2]
]

; Every mode of every row; with a pattern of one character, the same again
; with that character as a char! sought.
failures: copy []
check: func [text pattern wanted /local r i][
	s: text
	p: pattern
	i: 0
	foreach code modes [
		i: i + 1
		r: do code
		r: either r [index? r][none]
		unless r = wanted/:i [append/only failures reduce [s p code wanted/:i r]]
	]
]
foreach [s rows] cases [
	foreach [p wanted] rows [
		wanted: reduce wanted
		check s p wanted
		if 1 = length? p [check s first p wanted]
	]
]
expect [] [failures]

; binary! series compare bytes exactly; a number seeks one byte of its value
; and a text its code points (answers from Python's bytes.find and rfind).
b: #{61626341424300FF6162}
expect 1 [index? find b #{6162}]
expect 9 [index? find/last b #{6162}]
expect 4 [index? find b "AB"]
expect 1 [index? find b "ab"]
expect 3 [index? find b #"c"]
expect 6 [index? find b #"C"]
expect 8 [index? find b 255]
expect 8 [index? find b 255.0]
expect 7 [index? find b 0]
expect 9 [index? find/last b 97]
expect 9 [index? find/tail b #{00FF}]
expect 3 [index? find/skip b 99 2]
foreach v [97.5 256 -1 #{6163} #{} "abcd"] [expect none [find b v]]
expect none [find/skip b 98 2]
expect 99 [select b #{6162}]
expect none [select b #{FF6162}]

; Other values sought: a tag with its angle brackets, a word's name, a
; formed value, a bitset's members (never folded).
expect 2 [index? find "x<b>y" <b>]
expect #"y" [select "x<b>y" <b>]
expect 5 [index? find "say HELLO" 'hello]
expect 3 [index? find "a 12 b" 12]
expect 6 [index? find "hello world" charset " "]
expect 4 [index? find/last "a b c" charset " "]
expect none [find "abc" charset "B"]
expect 3 [index? find "abc" complement charset "ab"]
expect 3 [index? find "ωΩx" charset "x"]
expect 2 [index? find/last "a𐐨b" charset "𐐨"]
expect #"1" [select "a=1" "="]
expect none [select "abc" "c"]

; Folding maps one code point to one: sharp s and dotless i fold to S and I.
expect 1 [index? find "ß" "s"]
expect none [find/case "ß" "s"]
expect 1 [index? find "ı" "I"]
expect none [find "straße" "STRASSE"]
w: copy "ω"
loop 40 [append w "xy"]
append w "ſtraße"
expect 82 [index? find w "STRA"]
expect 86 [index? find/last w "s"]
expect 84 [index? find/reverse at w 86 "R"]
expect none [find/case w "s"]
expect 7 [index? find/skip w "Y" 3]

; Empty patterns, positions past the tail, /part as a position and
; backward, and the errors of the refinements.
expect none [find "abc" ""]
expect none [find "" "a"]
s: "abcdef"
p: at s 5
clear at s 3
expect none [find p "a"]
expect 2 [index? find/reverse p "b"]
s: "abcdef"
expect none [find/part s "d" at s 4]
expect 3 [index? find/part s "c" at s 4]
expect none [find/reverse/part tail "abcabc" "a" 2]
expect 4 [index? find/reverse/part tail "abcabc" "a" 3]
expect none [find/reverse "abc" "a"]
expect-error 'script 'out-of-range [find/skip "abc" "a" 0]
expect-error 'script 'invalid-arg [find "abc" #{61}]
expect-error 'internal 'not-done [find/any "abc" "a"]

; A long text: a match at its end, none, and the last of many.
t: copy ""
loop 997 [append t "x"]
append t "end"
expect 998 [index? find t "END"]
expect none [find/case t "END"]
expect 997 [index? find/last t "x"]
expect 1000 [index? find/last t #"D"]

; vector! series compare elements by value.
v: make vector! [integer! 16 [1 300 2 300]]
expect 4 [index? find/last v 300]
expect 2 [index? find v 300.0]
expect none [find v 300.5]
expect 3 [index? find/skip v 2 2]
expect 2 [index? find make vector! [float! 64 [5.0 6.0 7.0]] 6]
expect none [find make vector! [1.5 2.5 3.5] 2]
expect 2 [index? find make vector! [integer! 8 [1 2 3]] #"^(02)"]

; A char, a text or a bitset compares all 64 bits of an 8-byte element.
; The elements' bits (Python: struct.pack("<d", x).hex()): 1.0 has a zero
; low half, 2.121995823e-314 is 0x100000041, 3.2e-322 is 0x41.
v: make vector! [float! 64 [1.0 2.121995823e-314 3.2e-322 65.0]]
expect 3 [index? find v #"A"]
expect 3 [index? find/last v #"A"]
expect 3 [index? find v "A"]
expect 3 [index? find v charset "A"]
expect 2 [index? find next v complement charset "A"]
expect none [find v #"^@"]
expect 65.0 [select v #"A"]
expect 4 [index? find v 65]
