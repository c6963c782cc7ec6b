Zep [
	Title: "Text formed from values into texts of every unit width"
]

; Texts of 1-, 2- and 4-byte units formed into targets of each width, with
; and without room, and with text from before the head left out.
wide: "é"
wider: "😀"
foreach [want code] reduce [
	"a b c" [form ["a" "b" "c"]]
	"a é 😀" [form reduce ["a" wide wider]]
	"é a" [form reduce [wide "a"]]
	"😀 é a 1 2.5" [form reduce [wider wide "a" 1 2.5]]
	"bc d" [form reduce [next "abc" "d"]]
	"" [form reduce [tail "abc"]]
	"xé1😀" [append copy "x" reduce [wide 1 wider]]
	"é😀a2" [append copy wide reduce [wider "a" 2]]
	"😀é" [append copy wider wide]
	"ab" [append make string! 0 "ab"]
	"key1=value7;" [append copy "" reduce ["key" 1 "=value" 7 ";"]]
	"a^(FF)b" [append copy "a" reduce [to char! 255 "b"]]
	"1 -2147483648 0.5" [form reduce [1 -2147483648 0.5]]
	"a^/b c" [form ["a^/" "b" "c"]]
] [expect want code]

; Appending many pieces grows the target past its first room; every piece
; arrives in order.
s: make string! 0
repeat i 300 [append s form reduce ["k" i either odd? i [wide] ["e"]]]
expect 300 [length? parse s [collect any [keep thru #"k"]]]
expect "k 1 é" [copy/part s 5]
expect "k 300 e" [copy skip tail s -7]
