Zep [Title: "Value, series and parse helpers"]

b: [a b]
expect false [alter b 'a]
expect [b] [b]
expect true [alter b 'a]
expect [b a] [b]
s: copy "ab"
expect false [alter s #"a"]
expect "b" [s]

digit: charset "0123456789"
b: [1 2 3]
expect 2 [offset? b skip b 2]
expect -2 [offset? skip b 2 b]

foreach [code result] [
	[repend [1] [1 + 1]] [1 2]
	[repend/only [1] [1 + 1]] [1 [2]]
	[repend next [1] [2 + 1]] [1 3]
	[repend "a" ["b" 1 + 1]] "ab2"
	[repend 'a/b [1 + 1]] a/b/2

	[replace "a-b-c" "-" "+"] "a+b-c"
	[replace/all "a-b-c" "-" "+"] "a+b+c"
	[replace "abc" 1 "x"] "abc"
	[replace "a1c" 1 "x"] "axc"
	[replace/all "aXbxc" "x" "-"] "a-b-c"
	[replace/all/case "aXbxc" "x" "-"] "aXb-c"
	[replace "a<b>c" <b> "-"] "a-c"
	[replace "abcabc" "bc" "X"] "aXabc"
	[replace/all "abcabc" "bc" ""] "aa"
	[replace "abc" "z" "X"] "abc"
	[replace/all [a [a]] 'a 'x] [x [a]]
	[replace/deep/all [a [a (a)]] 'a 'x] [x [x (x)]]
	[replace/deep [b [a] a] 'a 'x] [b [x] a]
	[replace [1 2 3 2 3] [2 3] 'x] [1 x 2 3]
	[replace/all [1 2 3 2 3] [2 3] [x]] [1 x x]
	[replace/all #{010201} #{01} #{FF}] #{FF02FF}
	[replace "abc" charset "bc" "-"] "a-c"
	[replace/all "a1b22" [some digit] "#"] "a#b#"
	[replace next "aXa" "a" "-"] "X-"
	; Empty matches: an empty pattern replaces nothing; a rule that can
	; match nothing replaces once per value passed.
	[replace/all [a b] [] [x]] [a b]
	[replace/all "abc" "" "x"] "abc"
	[replace/all "abc" [] "x"] "xaxbxc"
	[replace/all "abc" [opt "z"] "x"] "xaxbxc"
	[replace/all "azc" [opt "z"] "x"] "xaxxc"
	; The changed part is rebuilt from the units of the series: a tag or
	; a url value is converted as inserting it there converts it.
	[mold replace/all copy <abcb> "b" <t>] "<a<t>c<t>>"
	[replace/all copy http://a/b "/" "x y"] http:x%20yx%20yax%20yb
	[mold replace/all make hash! [a b a] 'a [x y]] "make hash! [x y b x y]"
	[mold replace/all make vector! [integer! 32 [1 2 1]] 1 7] "make vector! [7 2 7]"

	[math [1 + 2 * 3]] 7
	[math [2 ** 3 ** 2]] 512
	[math [(1 + 2) * 3]] 9
	[math [2 * (1 + 2 * 3) - 1]] 13
	[math [10 - 6 / 2 / 3]] 9
	[math [7 % 4 * 2]] 6
	[math/safe [1 / 0]] #(none)
	[math/safe [1 + 1]] 2

	[suffix? %a.b/c] #(none)
	[suffix? %archive.tar.gz] %.gz
	[suffix? %noext] #(none)
	[suffix? http://x.org/a.png] %.png
	[suffix? "x.txt"] %.txt

	[pad "ab" 5] "ab   "
	[pad/left/with 7 3 #"0"] "007"
	[pad "abcdef" 3] "abcdef"
	[pad/left "ab" 4] "  ab"
	[pad 1.5 4] "1.5 "

	[mod -7 2] 1
	[mod 7 -2] 1
	[mod -7 -2] 1
	[mod 7 2] 1
	[mod -7.5 2] 0.5
	[mod -$7 $2] $1.00
	[mod -1:00 0:07] 0:03
	[mod -7x8 2x3] 1x2
	[mod 7x-8 -2x3] 1x1
	[mod 5.6.7 2.2.2] 1.0.1
	[mod #"a" 7] #"^F"
	[modulo -7 2] 1
	[modulo 7.0 2.0] 1.0
	[modulo 1.2.3 2.2.2] 1.0.1

	[scan "12"] #(integer!)
	[scan "1.5 x"] #(float!)
	[scan/fast "1.5"] #(float!)
	[scan ""] #(none)
	[scan/next "12 x"] [#(integer!) " x"]
	[scan #{3132}] #(integer!)

][
	expect result code
]
expect unset! [type? eval-set-path 1]
expect make bitset! "ab" [charset "ab"]
expect 2 [n: 0 replace/all copy "a-b-c" "-" does [n: n + 1 form n] n: n]
expect "a1b2c" [n: 0 replace/all copy "a-b-c" "-" does [n: n + 1 form n]]
b: [x [y]]
expect [x [y]] [replace b 'y 'z]
; Values are made in series order, sub-lists as they are met; a sub-list
; named twice is changed on each visit.
expect [1 [2 b [3]] 4] [n: 0 replace/all/deep copy/deep [a [a b [a]] a] 'a does [n: n + 1]]
inner: copy [a b]
expect [[a a a a b] [a a a a b]] [replace/all/deep reduce [inner inner] 'a [a a]]
; A float remainder that equals the divisor within a's precision is 0,
; never a value below it.
expect true [0.0 <= mod -3.0 1e-20]
expect 0 [modulo -3.0 1e-20]
expect-error 'math 'zero-divide [mod 1 0]
expect-error 'math 'zero-divide [math [1 / 0]]

o: context [a: 1 + 1 b: a * 2]
expect [2 4] [reduce [o/a o/b]]

e: try [cause-error 'script 'invalid-arg "x"]
expect [script invalid-arg "x" #(none) #(none)] [reduce [e/type e/id e/arg1 e/arg2 e/arg3]]
expect true [not none? find form e {Script Error: invalid argument: "x"}]
e: try [cause-error 'script 'expect-arg [1 + 1 'b 'c]]
expect [2 b c] [reduce [e/arg1 e/arg2 e/arg3]]
expect true [not none? find form e "Script Error: 2 does not allow b for its c argument"]

; send: faces only; a word message becomes a block with type and face.
expect none [send context [a: 1] 'msg]
face?: func [f][in f 'type]
got: none
send-event: func [event /no-wait][got: reduce [event no-wait]]
f: context [type: 'button]
send f 'click
expect [click #(false)] [reduce [got/1/type got/2]]
expect true [same? f got/1/face]
send/no-wait f [type: key]
expect [key #(true)] [reduce [got/1/type got/2]]
e: try [send f 3]
expect [script invalid-arg 3] [reduce [e/type e/id e/arg1]]
