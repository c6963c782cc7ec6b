Zep [
	Title: "map!: select and put by key type and text length, found again, removed and revived"
]

; Text keys around the length up to which a lookup's answer is kept and
; checked without a call (16 one-byte units), and far past it.
lengths: [1 3 4 7 8 15 16 17 24 100]
text-of: func [n [integer!] c [char!] /local s][s: make string! n  loop n [append s c]  s]
m: make map! []
foreach n lengths [put m text-of n #"a" n]
foreach n lengths [
	lower: text-of n #"a"
	upper: text-of n #"A"
	; select ignores case, put does not; the idiom's put takes select's
	; entry only when the key is the very text stored
	foreach [code expected] compose [
		[select m lower] (n)
		[select m upper] (n)
		[select/case m upper] (none)
		[select m lower  put m lower n + 1000  select/case m lower] (n + 1000)
		[select m upper  put m upper n - 1000  select/case m upper] (n - 1000)
		[select/case m lower] (n + 1000)
		[select m lower] (n + 1000)
	] [expect expected code]
]
expect 2 * length? lengths [length? m]

; A key removed after a lookup found it: select gives none (ignoring case,
; a live key equal but for case is found instead), put revives the entry
; in place, for short and long keys alike.
foreach key ["k" "key-of-sixteen-u" "a-key-longer-than-sixteen-units"] [
	r: make map! reduce [key 1  uppercase copy key 2  "other" 3]
	foreach [code expected] compose [
		[select r key] 1
		[remove/key r key  select r key] 2
		[select/case r key] (none)
		[length? r] 2
		[select r key  put r key 4] 4
		[select/case r key] 4
		[length? r] 3
	] [expect expected code]
	expect reduce [key uppercase copy key "other"] [words-of r]
	; every entry removed, each put back in place
	remove/key r key  remove/key r uppercase copy key  remove/key r "other"
	expect 0 [length? r]
	expect none [select r key]
	put r key 5
	expect 5 [select r key]
	expect none [select r "other"]
	expect reduce [key] [words-of r]
]

; The key sought edited between select and put: put finds the edited text.
foreach key ["short" "a-key-longer-than-sixteen-units"] [
	e: make map! reduce [copy key 1  rejoin [key "!"] 2]
	k: copy key
	select e k
	append k "!"
	put e k 3
	expect reduce [1 3] [reduce [select e key select e k]]
	expect 2 [length? e]
]

; Keys that are not one-byte text take the general lookup: words of every
; kind as one key, numbers, other texts, wide text.
g: make map! []
foreach [key value] reduce [
	'alpha 1  quote beta: 2  1 3  2.5 4  #"c" 5  %file 6  <tag> 7  "日本" 8  #{0102} 9
] [put g key value]
foreach [key expected] reduce [
	'ALPHA 1  quote alpha: 1  quote :alpha 1  'beta 2  1 3  2.5 4  #"c" 5  #"C" none
	%FILE 6  <TAG> 7  "日本" 8  #{0102} 9  "file" none  'gamma none  1.0 none
] [expect expected [select g key]]
; put is exact for words too: a word equal but for case is a key of its own
put g 'Alpha 10
expect [1 10] [reduce [select g 'alpha select/case g 'Alpha]]
put g "日本" 11
expect 11 [select g "日本"]
expect 10 [length? g]

; A key of a type a map does not take is refused; the map is unchanged.
expect-error 'script 'expect-arg [put g [1 2] 1]
expect-error 'script 'expect-arg [put g make object! [] 1]
expect none [select g [1 2]]
expect 10 [length? g]
