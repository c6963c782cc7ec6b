Zep [
	Title: "Library behaviour found wrong in review"
]
; in-temp-dir

; Dates in different zones are compared as instants: the same moment is
; equal whatever local day each value shows, and order follows time.
foreach [expected code] reduce [
	true  [1-Jan-2024/0:00+1:00 = 31-Dec-2023/23:00]
	true  [2-Jan-2024/1:00+2:00 = 1-Jan-2024/23:00]
	true  [31-Dec-2023/19:00-5:00 = 1-Jan-2024/0:00]
	false [1-Jan-2024/0:00+1:00 = 31-Dec-2023/23:00:01]
	true  [1-Jan-2024/0:30+1:00 < 31-Dec-2023/23:45]
	false [31-Dec-2023/23:45 < 1-Jan-2024/0:30+1:00]
	true  [31-Dec-2023/23:45 > 1-Jan-2024/0:30+1:00]
	true  [1-Jan-2024/10:00+2:00 = 1-Jan-2024/8:00]
	true  [1-Jan-2024 < 2-Jan-2024]
	true  [1-Jan-2024/23:00 < 2-Jan-2024]
	true  [31-Dec-2023 < 1-Jan-2024/0:00+1:00]
	false [1-Jan-2024 = 1-Jan-2024/0:00+1:00]
	true  [1-Jan-2024/12:00 = 1-Jan-2024/12:00]
	; same? still asks for the identical value, zone and all.
	false [same? 1-Jan-2024/0:00+1:00 31-Dec-2023/23:00]
	true  [same? 1-Jan-2024/0:00+1:00 1-Jan-2024/0:00+1:00]
][
	expect expected code
]
; Whatever way two dates compare agrees with their difference.
foreach [a b] [
	1-Jan-2024/0:30+1:00 31-Dec-2023/23:45
	2-Jan-2024/1:00+14:00 1-Jan-2024/12:00
	1-Jan-2024/0:00-12:00 1-Jan-2024/11:59
][
	expect (difference a b) < 0:00 [a < b]
	expect (difference a b) > 0:00 [a > b]
]
expect [1-Jan-2024/0:30+1:00 31-Dec-2023/23:45 1-Jan-2024/1:00] [
	sort reduce [1-Jan-2024/1:00 31-Dec-2023/23:45 1-Jan-2024/0:30+1:00]
]
expect 31-Dec-2023/23:45 [max 1-Jan-2024/0:30+1:00 31-Dec-2023/23:45]
expect [31-Dec-2023/23:00] [find reduce [1 31-Dec-2023/23:00] 1-Jan-2024/0:00+1:00]


; Library functions keep their loop words to themselves: a script's global
; words of the same names are left alone by every path below.
loop-words: [
	value values key codec mime record index n first-name second-name part dir
	currency kind name word i item ops f u t frame size unit frames
]
foreach loop-word loop-words [set loop-word to tag! loop-word]
write %pp.zep {Zep [currencies: [XQZ]] #macro twice: func [x][x * 2] #do [n2: 1] twice 21}
react/link func [a b][b/y: a/x] reduce [source: reactor [x: 1] sink: context [y: 0]]
foreach code [
	[load-csv/header/as-records "a,b^/1,2"]
	[load-csv/as-columns "a,b^/1,2"]
	[load-csv/flat "a,b^/1,2"]
	[to-csv [["a" "b"] ["c" "d"]]]
	[to-csv reduce [make map! [a 1] make map! [b 2]]]
	[to-csv make map! [a [1 2] b [3 4]]]
	[to-csv/skip [1 2 3 4] 2]
	[sum [1 2 3]]
	[make-dir/deep %deep/er/]
	[save/header %h.txt [1] [Title: "T"]]
	[save %h.json [1]]
	[load %h.json]
	[math [2 * (3 + 4) ** 2]]
	[do %pp.zep]
	[show-memory-stats [[[1 2 3]] [[4 5 6]] [7] 8 9]]
	[source/x: 5]
	[stop-reactor source]
][
	do code
]
foreach loop-word loop-words [expect to tag! loop-word reduce [loop-word]]

; A file! molds to text that loads back as the same file: a double quote,
; a paren, a colon or an at sign anywhere in the name included.
foreach name [
	{a"b} {"lead} "a(b)" "(x" "a:b" "C:/dir/file" ":x" "user@host" "@x"
	"a b" "a%41" "a^^b" "a^-b" "tab^-and space" "é😀" {"q" (p) :c @d}
][
	file: to-file name
	expect file [load mold file]
	expect reduce [file] [load mold/all reduce [file]]
]
expect {%"a^^(22)b"} [mold to-file {a"b}]
expect {%"a:b"} [mold %"a:b"]
expect "%a/b.txt" [mold %a/b.txt]
; The same for url!: parens are written encoded.
foreach text ["http://x/wiki/Foo_(bar)" "http://x/a(b" "http://x/?q=)"] [
	url: to-url text
	expect url [load mold url]
]
expect "http://x/Foo_%28bar%29" [mold to-url "http://x/Foo_(bar)"]
