Zep [
	Title: "map!: text keys found by hash and content, through growth, removal and copies"
]

; The model: the first key of a block of the sought one's type equal to
; it, by the comparison action itself (= ignores case, == does not).
model-index: func [keys [block!] key exact [logic!] /local i][
	i: 0
	foreach k keys [
		i: i + 1
		if all [(type? k) = (type? key)  either exact [k == key][k = key]] [return i]
	]
	none
]

; Keys of one-byte ASCII text, Latin-1 text, wider text, equal but for
; case, prefixes of one another, empty, and other types with a text form.
keys: ["abc" "ABD" "ab" "abcd" "" "a b" "straße" "ÉTÉ" "日本" "Zz" %abc <abc> "x1" "X2"]
m: make map! []
i: 0
foreach k keys [i: i + 1 put m k i]
expect length? keys [length? m]

probes: ["abc" "ABC" "Abc" "abd" "ABD" "ab" "AB" "abcd" "abcD" "" "a b" "A B" "a  b"
	"straße" "STRASSE" "Straße" "été" "ÉTÉ" "Été" "日本" "日" "zz" "ZZ" "x1" "X1" "x2" "X2"
	%abc %ABC <abc> <ABC> "nothing" "abce"]
foreach p probes [
	; select ignores case, select/case does not
	expect model-index keys p false [select m p]
	expect model-index keys p true [select/case m p]
	expect (not none? model-index keys p false) [not none? find m p]
]


; Growth: every key stays findable, under either case, after each rehash.
big: make map! []
repeat n 400 [put big rejoin ["key-" n] n]
expect 400 [length? big]
ok: true
repeat n 400 [
	unless all [n = select big rejoin ["KEY-" n]  n = select/case big rejoin ["key-" n]][ok: false]
	if select/case big rejoin ["KEY-" n] [ok: false]
]
expect true [ok]

; Removed keys are gone, put back they are found again in place.
repeat n 200 [remove/key big rejoin ["key-" n * 2]]
expect 200 [length? big]
expect none [select big "key-2"]
expect 1 [select big "key-1"]
put big "key-2" -2
expect -2 [select big "KEY-2"]
expect 201 [length? big]

; A copy takes the index with it and grows on its own.
c: copy m
repeat n 60 [put c rejoin ["extra" n] n]
foreach p probes [
	expect model-index keys p false [select m p]
	expect (select m p) [select c p]
]
expect 60 [select c "EXTRA60"]
expect none [select m "extra60"]
expect length? keys [length? m]

; A key sought from inside a string (its head past the start).
expect 1 [select m next "_abc"]
expect 1 [select m skip "xxabc" 2]
expect 5 [select m tail "abc"]

; put is exact: a key equal but for case is a key of its own.
put m "ABC" 100
expect 1 [select/case m "abc"]
expect 100 [select/case m "ABC"]
expect 1 + length? keys [length? m]

; A removed key does not hide a live key equal to it but for case.
r: make map! ["key" 1 "KEY" 2 w 3]
remove/key r "key"
foreach [code expected] [
	[select r "key"] 2
	[select r "Key"] 2
	[r/("key")] 2
	[find r "kEy"] "KEY"
] [expect expected code]
expect none [select/case r "key"]
r/("kEY"): 5
expect 5 [select/case r "KEY"]
expect 2 [length? r]
remove/key r 'w
put r 'W 4
expect 4 [select r 'w]
expect 4 [r/w]
put r "key" 6
expect [6 5] [reduce [select/case r "key" select/case r "KEY"]]

; A text widened by a character since removed keeps its wide units: it is
; found as a key of the same characters in one-byte units, sought or stored.
widened: func [text [string!]][append text "日" remove back tail text text]
expect 1 [select m widened copy "ABC"]
expect 1 [select/case m widened copy "abc"]
wm: make map! reduce [widened copy "KEY" 7  widened copy "Été" 8]
foreach [code expected] [
	[select wm "key"] 7
	[select/case wm "KEY"] 7
	[select wm "ÉTÉ"] 8
	[select/case wm "Été"] 8
] [expect expected code]
expect none [select/case wm "key"]
expect none [select/case wm "été"]

; Growth keeps every key findable: texts of one-byte and wide units, words
; and numbers, some removed and revived, looked up in both cases. The
; collector-torture build (time scale 20) collects at every allocation, so
; there the map grows through fewer doublings: 1,200 keys instead of 12,000.
scale: get-env "ZEP_TEST_TIME_SCALE"
size: either all [scale  20 <= to integer! scale] [300] [3000]
g: make map! []
repeat i size [
	put g rejoin ["Key-" i] i
	put g rejoin ["ключ-" i] negate i
	put g to word! rejoin ["w" i] i * 2
	put g i + 0.5 i
]
repeat i size [if zero? i // 7 [remove/key g rejoin ["Key-" i]]]
put g "KEY-14" 'back
; put is case-sensitive: "KEY-14" is a key of its own
expect 4 * size - (to integer! size / 7) + 1 [length? g]
ok: true
repeat i size [
	k: either zero? i // 7 [none] [i]
	if i = 14 [k: 'back]
	if k <> select g rejoin ["key-" i] [ok: false]
	if (negate i) <> select g rejoin ["КЛЮЧ-" i] [ok: false]
	if (i * 2) <> select g to word! rejoin ["W" i] [ok: false]
	if i <> select g i + 0.5 [ok: false]
]
expect true [ok]

; Every entry removed: the removed keys are still found, so putting one
; back revives it in place instead of adding a second pair for it.
e: make map! ["a" 1 "b" 2]
remove/key e "a"
remove/key e "b"
expect 0 [length? e]
put e "a" 3
put e "b" 4
put e "a" 5
expect [5 4] [reduce [select e "a" select e "b"]]
expect ["a" "b"] [words-of e]
expect 2 [length? e]
put e 1 10
remove/key e 1
remove/key e "a"
remove/key e "b"
put e 1 11
expect [1] [words-of e]

; put right after select of the same text takes the entry select found,
; as long as nothing made it another: the key sought, the key stored or
; the map changed in between.
s: make map! ["alpha" 1 "Beta" 2 "beta-gamma-delta-epsilon" 3]
k: copy "alpha"
foreach [code expected] [
	[select s k put s k 10 select/case s "alpha"] 10
	[select s k append k "x" put s k 11 select/case s "alphax"] 11
	[select s "BETA" put s "BETA" 12 select/case s "Beta"] 2
	[select s "beta" put s "beta" 13 select/case s "beta"] 13
	[select s "beta-gamma-delta-epsilon" put s "beta-gamma-delta-epsilon" 14
		select s "BETA-GAMMA-DELTA-EPSILON"] 14
] [expect expected code]
expect [11 10] [reduce [select s "alphax" select s "alpha"]]
; the stored key edited in place, through the map's own words
select s "alpha"
stored: first find words-of s "alpha"
change stored "omega"
put s "alpha" 20
expect 20 [select/case s "alpha"]
expect 1 [length? collect [foreach [key value] s [if key == "alpha" [keep key]]]]
; the map cleared and filled again
select s "alpha"
clear s
put s "zeta" 1
put s "alpha" 2
put s "alpha" 3
expect 2 [length? s]
expect [1 3] [values-of s]

; A lookup ignoring case answers as the first lookup in a copy of the map
; does (the copy has the same buckets), however the map's buckets, its
; stored keys or the text sought changed since the same lookup was made.
v: make map! ["alpha" 1]
select v "alpha"
put v "ALPHA" 2
expect (select copy v "alpha") [select v "alpha"]
repeat i 40 [put v rejoin ["k" i] i]
foreach p ["alpha" "ALPHA" "Alpha" "k7" "K7"] [
	select v p
	expect (select copy v p) [select v p]
]
sought: copy "k12"
select v sought
change sought "k13"
expect 13 [select v sought]
select v "alpha"
change first find/case words-of v "alpha" "omega"
foreach p ["alpha" "ALPHA" "omega"] [expect (select copy v p) [select v p]]
; cleared and filled again: the text sought is back at the same item, but
; the first key of its probe is another
c: make map! ["x" 0 "k1" 1]
select c "k1"
clear c
put c "K1" 3
put c "k1" 4
expect (select copy c "k1") [select c "k1"]
expect [3 4] [reduce [select/case c "K1" select/case c "k1"]]

; put answers the value it stores: a new key, a key found (after a select
; of it, and not), a removed key put back, a series value as itself.
a: make map! []
expect 1 [put a "n" 1]
select a "n"
expect 2 [put a "n" 2]
expect 3 [put a "n" 3]
remove/key a "n"
expect 4 [put a "n" 4]
s: "text"
expect true [same? s put a "s" s]
expect [4 "text"] [reduce [select a "n" select a "s"]]
