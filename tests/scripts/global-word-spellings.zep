Zep [
	Title: "Every global word is found again from its spelling"
]

; The library's names are interned at start-up from hashes made when the
; executable was built: a name hashed otherwise than the lexer hashes it
; would be missed by a later lookup and come back as a symbol of its own.
; Each global word, made again from its text as written and in capitals,
; must be the same word.
missed: copy []
count: 0
; Words that are not valid as text (operators such as / or <) are left out.
foreach word words-of system/words [
	unless error? try [spelled: to word! form word upper: to word! uppercase form word] [
		unless all [equal? spelled word equal? upper word in system/words spelled] [
			append missed word
		]
		count: count + 1
	]
]
expect [] [missed]
expect true [count > 2000]
; Words met first in a script (not in the library) are new symbols.
expect false [equal? to word! "no-such-library-word" 'append]
