Zep [
	Title: "Word lookups in contexts of every size, in any letter case"
]

; Short word lists are searched by a scan, longer ones through their hash
; index: objects of one to seven words answer the same either way, for the
; word as spelled, in another case, and for a word they lack.
names: [alpha beta gamma delta epsilon zeta eta]
repeat size length? names [
	spec: copy []
	repeat i size [repend spec [to set-word! pick names i i * 10]]
	obj: make object! spec
	repeat i size [
		word: pick names i
		upper: to word! uppercase form word
		expect i * 10 [select obj word]
		expect i * 10 [select obj upper]
		expect i * 10 [get in obj upper]
		expect i * 10 [obj/:upper]
	]
	expect none [in obj 'missing]
	expect none [select obj 'MISSING]
	; Setting through another spelling sets the field and adds no word.
	set in obj to word! uppercase form first names 99
	expect 99 [obj/alpha]
	expect size [length? words-of obj]
	; A prototype's copy finds its words the same way, handlers included.
	seen: copy []
	handled: make obj [on-CHANGE*: func [word old new] [append seen word]]
	handled/ALPHA: 1
	expect [alpha] [seen]
]

; Function contexts are short too: a body reaching its words in another case.
f: func [Value /local Other] [Other: 2 reduce [value other]]
expect [1 2] [f 1]
