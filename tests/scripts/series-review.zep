Zep [Title: "Series actions across series types: ranges, positions and moves"]

; find/last and find/reverse look at their own side of the position, and
; /part bounds that side: a count, or a position in the same series (the
; units up to it; with /reverse, the units from it up to the head). A
; block and a text answer alike.
foreach [code result] [
	[find/last next [a b] 'a]                              #(none)
	[find/last next "ab" "a"]                              #(none)
	[index? find/last skip [a b a b] 1 'a]                 3
	[find/last tail [a] 'a]                                #(none)
	[find/last/part [a b c d] [c d] 3]                     #(none)
	[find/last/part "abcd" "cd" 3]                         #(none)
	[index? find/last/part [a b c d] [b c] 3]              2
	[find/reverse/part next [a b c d] 'c 2]                #(none)
	[find/reverse/part next "abcd" "c" 2]                  #(none)
	[find/reverse/part tail [a b c d] 'b 2]                #(none)
	[index? find/reverse/part tail [a b c d] 'b 3]         2
	[find/reverse/part tail [a b c d] [b c] 2]             #(none)
	[index? find/reverse/part tail [a b c d] [b c] 3]      2
	[(s: [a b c] find/part s 'c at s 3)]                   #(none)
	[(s: [a b c] index? find/part s 'b at s 3)]            2
	[(s: [a b c] select/part s 'b at s 2)]                 #(none)
	[(s: [a b c] find/part s 'a s)]                        #(none)
	[(s: [a b c d] index? find/reverse/part tail s 'b at s 2)]  2
	[(s: "abcd" index? find/reverse/part tail s "b" at s 2)]    2
	[(s: [a b c d] find/reverse/part tail s 'b at s 3)]    #(none)
	[(s: "abcd" find/reverse/part tail s "b" at s 3)]      #(none)
	[(s: "abcd" find/reverse/part s "b" tail s)]           #(none)
	[(h: make hash! [a 1 b 2 a 3] index? find/last next h 'a)] 5
	[(h: make hash! [a 1 b 2 a 3] find/last/part next h 'a 2)] #(none)
	; Backward in /skip records, the candidates stay whole records from the head.
	[select/last/skip [a 1 b 2 a 3] 'a 2]                  3
	[index? find/last/skip [a 1 b 2 a 3 c] 'a 2]           5
	[index? find/last/skip next [x a 1 b 2 a 3] 'a 2]      6
	[index? find/reverse/skip tail [a 1 b 2 a 3] 'a 2]     5
	[find/reverse/skip tail [a 1 b 2 a 3 c] 'a 2]          #(none)
	[index? find/last/skip "a1b2a3" "a" 2]                 5
	[index? find/reverse/skip tail "a1b2a3" "a" 2]         5
	[index? find/last/skip #{0102020301} 2 2]              3
] [
	expect result code
]

; Appending nothing leaves every kind of series where it was.
expect 2 [index? append skip #{0102} 1 #{}]
expect 2 [index? append skip #{0102} 1 ""]
expect 2 [index? append skip make vector! [1 2] 1 []]
expect 2 [index? append/part skip #{0102} 1 #{03} 0]
expect 2 [index? append/dup skip make vector! [1 2] 1 [3] 0]
expect 1 [index? append skip #{0102} 1 #{03}]

; Into a binary, /part counts the value's own elements: a text's characters
; (a tag's brackets among them) and a block's values, each added whole, so
; no character is cut inside its UTF-8 bytes; a binary's part counts bytes.
foreach [code result] [
	[append/part copy #{} "a€x" 2]            #{61E282AC}
	[head insert/part copy #{FF} "€€" 1]      #{E282ACFF}
	[head change/part copy #{0000} "€" 1]     #{E282AC00}
	[append/part/dup copy #{} "a€x" 2 2]      #{61E282AC61E282AC}
	[append/part copy #{} <€b> 3]             #{3CE282AC62}
	[append/part copy #{} <€b> 4]             #{3CE282AC623E}
	[append/part copy #{} ["€" "ab"] 1]       #{E282AC}
	[append/part copy #{} [1 [2 3] 4] 2]      #{010203}
	[append/part copy #{} #{010203} 2]        #{0102}
] [
	expect result code
]

; A negative /part sorts the cells before the head, at the tail as well.
foreach [code result] [
	[head sort/part tail [c b a] -2]       [c a b]
	[sort/part tail [c b a] -2]            [a b]
	[(s: [c b a] sort/part tail s s)]      [a b c]
	[head sort/part tail "cba" -2]         "cab"
	[head sort/part tail [c b a] -5]       [c b a]
	[sort/part tail [] -1]                 []
] [
	expect result code
]

; A refused refinement argument is named by its word, for text as for blocks.
foreach code [
	[sort/skip "abc" 2]
	[sort/skip [a b c] 2]
	[unique/skip "abc" 0]
	[copy/part "abc" 1.5]
	[find/part "abc" "a" 1.5]
	[take/part "abc" "x"]
] [
	set/any 'e try code
	expect 'invalid-refine-arg [e/id]
	expect word! [type? e/arg1]
]

; move: units go only where they keep their meaning. Vectors of other
; element types, numbers into text and anything into an image are refused,
; and both series stay as they were.
foreach [origin target] reduce [
	make vector! [integer! 32 [1 2]]          make vector! [float! 32 [1.5]]
	make vector! [percent! 64 [10%]]          make vector! [float! 64 [1.5]]
	make vector! [integer! 32 [-1 55296]]     copy "😀"
	make vector! [integer! 8 [65]]            copy "a"
	copy "é"                                  make vector! [integer! 16 [1 2]]
	make vector! [integer! 32 [1]]            make image! 2x2
	copy #{01020304}                          make image! 1x1
	copy [a]                                  make image! 1x1
] [
	before: reduce [copy origin copy/part target 10]
	expect-error 'script 'move-bad [move origin target]
	expect before [reduce [origin copy/part target 10]]
]
foreach [origin target result] reduce [
	make vector! [integer! 32 [7 8]]   make vector! [integer! 32 [9]]   make vector! [integer! 32 [7 9]]
	make vector! [char! 32 [#"x"]]     copy "😀"                       "x😀"
	copy "😀b"                         make vector! [char! 32 [#"a"]]  make vector! [#"😀" #"a"]
	copy #{01}                         copy #{FF}                      #{01FF}
	copy "aé"                          copy "x"                        "ax"
] [
	expect result [move origin target]
]

; A vector of characters forms and molds them as characters, and its mold
; loads back.
v: make vector! [#"a" #"é" #"😀" #"^^"]
expect "a é 😀 ^^" [form v]
expect {make vector! [#"a" #"é" #"😀" #"^^^^"]} [mold v]
expect v [do mold v]
expect "a   é" [form make vector! [char! 32 [#"a" #" " #"é"]]]
expect {make vector! [#"é"} [mold/part make vector! [#"é" #"😀"] 18]

; swap: a vector trades whole elements with a vector of its own element
; type; text and other numbers are refused and change nothing.
v: make vector! [integer! 32 [1 2]]
w: make vector! [integer! 32 [9]]
expect v [swap v w]
expect make vector! [integer! 32 [9 2]] [v]
expect make vector! [integer! 32 [1]] [w]
expect make vector! [integer! 32 [2 9]] [head swap v next v]
foreach other reduce [
	copy "x" #{01} make vector! [float! 64 [1.5]] make vector! [integer! 8 [1]] [x]
] [
	v: make vector! [integer! 32 [1 2]]
	before: copy v
	expect-error 'script 'invalid-arg [swap v other]
	expect before [v]
]
expect make vector! [1] [head swap tail make vector! [1] make vector! [2]]

; alter removes what find matched, whole, so altering twice gives back the
; series it started from.
foreach [start value removed] [
	"abc"       "bc"         "a"
	"a€bc"      #"€"         "abc"
	"a<b>c"     <b>          "ac"
	"a12c"      12           "ac"
	"aXYc"      xy           "ac"
	[a b c]     [b c]        [a]
	[a b c]     b            [a c]
	#{010203}   #{0203}      #{01}
	#{010203}   2            #{0103}
] [
	s: copy start
	expect false [alter s :value]
	expect removed [s]
	expect true [alter s :value]
	expect removed [copy/part s length? removed]
]
s: copy [a b c]
expect false [alter s to path! [b c]]
expect [a] [s]

; extract keeps a vector's element type and adds no zeros of its own.
expect make vector! [1 3] [extract make vector! [1 2 3 4] 2]
expect make vector! [integer! 8 [1 3]] [extract make vector! [integer! 8 [1 2 3]] 2]
expect make vector! [2.5] [extract/index make vector! [1.5 2.5 3.5] 2 2]

; Edits through one view are seen through another; a view left past the
; tail by a shorter buffer reads as empty and writes at the tail.
s: copy "abcdef"
v: skip s 4
clear s
foreach [code result] [
	[length? v]                 0
	[index? v]                  5
	[copy v]                    ""
	[copy/part v -2]            ""
	[pick v -1]                 #(none)
	[find/reverse v "a"]        #(none)
	[sort/part v -2]            ""
] [
	expect result code
]
append v "xy"
expect "xy" [s]
b: copy [a b c d e]
v: skip b 4
clear b
expect [] [insert v 'x]
expect [x] [b]
expect-error 'script 'out-of-range [poke v -1 'y]

; Huge counts end in a clear error, never in a crash or a partial change.
foreach [code id] [
	[append/dup copy "" "ab" 2147483647]        no-memory
	[append/dup copy [] [a b] 2147483647]       no-memory
	[append/dup copy #{} #{0102} 2147483647]    no-memory
	[insert/dup copy "x" "ab" 1500000000]       no-memory
	[change/dup copy [x] [a b] 1500000000]      no-memory
	[make string! 2147483647]                   no-memory
	[pad "x" 2147483647]                        no-memory
] [
	set/any 'e try code
	expect id [e/id]
]
foreach [code result] [
	[copy/part skip "abc" 2 -2147483648]        "ab"
	[head sort/part tail [c b a] -2147483648]   [c b a]
	[take/part "abc" -2147483648]               ""
	[find/reverse/part tail [a b c] 'a 2147483647]  [a b c]
	[copy/part [a b c] -2147483648x2147483647]  [a b c]
] [
	expect result code
]
