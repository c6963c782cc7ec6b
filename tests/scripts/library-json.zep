Zep [Title: "load-json, to-json and the json codec record"]

; Reading: objects as maps (names that are words become words), arrays as
; blocks, numbers as load makes them.
m: load-json {{"a": 1, "b c": [true, null]}}
expect map! [type? m]
expect [a "b c"] [words-of m]
expect 1 [m/a]
expect reduce [true none] [select m "b c"]
expect [] [load-json "[]"]
expect 1500.0 [load-json "1.5e3"]
expect 0 [load-json "0"]
expect -0.0 [load-json "-0.0"]
expect 2147483647 [load-json "2147483647"]
expect 2147483648.0 [load-json "2147483648"]
expect -2147483649.0 [load-json "-2147483649"]
; Too big for integer!: the nearest float, every digit it can keep.
expect 1.2345678901234567e19 [load-json "12345678901234567890"]
expect "a^/^-/^"\" [load-json {"a\n\t\/\"\\"}]
expect "" [load-json {""}]
expect 1 [length? load-json {"\ud834\udd1e"}]
expect 119070 [to integer! first load-json {"\ud834\udd1e"}]
; A lone low surrogate stands for itself.
expect 56606 [to integer! first load-json {"\udd1e"}]
; Written back it stays an escape: raw, it has no UTF-8 form, and the saved
; file would not load again.
s: load-json {"a\udd1eb"}
expect {"a\uDD1Eb"} [to-json s]
expect {{"\uDD1E":"\uD800"}} [to-json make map! reduce [copy/part next s 1 to string! to char! 55296]]
expect s [load-json to-json s]
expect s [load-json to string! to binary! to-json s]

; Member names become words only when the lexer would read a word.
names: words-of load-json {{"a+b":1, "+1":2, "a/b":3, "1a":4, "a:":5, "x":6, "-":7, "a b":8, "":9, "é":10}}
expect reduce [word! string! string! string! string! word! word! string! string! word!] [
	collect [foreach name names [keep type? name]]
]

; Invalid text: the error value, returned; its message says where.
foreach text ["01" "+1" ".5" "5." "[1,]" "{a:1}" {{"a" 1}} "tru" "[1 2]" "" " " "nul" {"a^-b"}
	"'a'" "[" "1 1" {"\x"} {"\u12"} {"\ud834"} {"\ud834\n"} {"\ud834\u0041"} "TRUE" "0x1"
	"[1e]" "-" "--1" "1.e5" "[.1]"
][
	result: load-json text
	unless error? result [print ["accepted" mold text] do make error! "assertion failed"]
	expect 'user [result/type]
]
e: load-json "[1,^/2,^/3"
expect "Invalid JSON string. Line: 3 Index: 9 Column: 1 Near: <end of input>" [e/arg1]
e: load-json "{^"a^": tru}"
expect {Invalid JSON string. Line: 1 Index: 6 Column: 5 Near: " tru^}"} [e/arg1]
; The reader starts clean after an error.
expect [1 [2]] [load-json "[1,[2]]"]
; Deep nesting costs no native stack.
deep: load-json append/dup copy "" "[" 10000
expect 'user [deep/type]
deep: load-json rejoin [append/dup copy "" "[" 5000 append/dup copy "" "]" 5000]
expect block! [type? deep]

; Writing.
expect "null" [to-json none]
expect {{"a":null,"b":[1,2.5,true]}} [to-json make map! reduce ['a none "b" reduce [1 2.5 true]]]
expect "[^/  1,^/  [^/    2^/  ]^/]" [to-json/pretty [1 [2]] "  "]
expect {{^/^-"a": 1^/}} [to-json/pretty make map! [a 1] "^-"]
expect {"\u00E9\t"} [to-json/ascii "é^-"]
expect {"\uD834\uDD1E"} [to-json/ascii load-json {"\ud834\udd1e"}]
expect {"é\t\"\\/\b\f\n\r\u0001"} [to-json "é^-^"\/^(08)^(0C)^/^M^(01)"]
expect "{}" [to-json make object! []]
expect "{}" [to-json make map! []]
expect "[]" [to-json []]
expect {"abc"} [to-json 'abc]
expect {"#\"a\""} [to-json #"a"]
expect "0.5" [to-json 50%]
expect {["file.txt","http://a.b/c",["a","b"],"<t>"]} [to-json reduce [%file.txt http://a.b/c 'a/b <t>]]
expect {{"a":1,"b":["x","y"]}} [to-json make object! [a: 1 b: ["x" "y"]]]
; Floats keep every digit they need.
expect "[0.30000000000000004,1.0e-78,1.0e20]" [to-json reduce [0.1 + 0.2 1e-78 1e20]]
; A block that holds itself ends in an error, not for ever.
b: copy [1] append/only b b
expect-error 'internal 'too-deep [to-json b]

; The codec record.
codec: select system/codecs 'json
expect "JSON codec" [codec/title]
expect [%.json] [codec/suffixes]
expect {[1,"a"]} [codec/encode [1 "a"] none]
expect [1 "a"] [codec/decode {[1,"a"]}]
expect [1 "é"] [codec/decode to binary! {[1,"é"]}]
expect 'access [get in codec/decode #{5BFF5D} 'type]
