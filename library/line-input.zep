Zep [
	Title: "Asking for input and completing it"
	Purpose: {
		ASK and INPUT read a line through the line editor. ZEP-COMPLETE-CTX
		finds the candidates for the word, path or file name before the
		cursor when Tab is pressed in the line editor.
	}
]

ask: func [
	"Prompt the user for input"
	question [string!]
	/hide "Echo every character as *; the line is not added to the history"
	/history "Use another history block than the console's"
		blk [block!]
	/local buffer
][
	buffer: make string! 1
	blk: head any [
		blk
		all [object? system/console block? get in system/console 'history system/console/history]
		make block! 1
	]
	_set-buffer-history buffer blk
	_read-input question true = hide
	head buffer
]

input: func ["Wait for console user input"] [ask ""]

zep-complete-ctx: context [
	has-common-part?: false

	common-substr: func [
		"Internal Use Only"
		blk [block!]
		/local a b
	][
		has-common-part?: either 1 < length? blk [
			sort blk
			a: first blk
			b: last blk
			while [all [not tail? a not tail? b (first a) = (first b)]] [
				a: next a
				b: next b
			]
			insert blk copy/part head a a
			true
		][
			false
		]
	]

	zep-complete-file: func [
		"Internal Use Only"
		str [string!]
		console? [logic!]
		/local result name pos dir prefix files
	][
		result: make block! 8
		name: next str
		either pos: find/last name #"/" [
			dir: to file! copy/part name next pos
			unless exists? dir [return result]
			prefix: copy/part str next pos
			name: copy next pos
		][
			dir: %./
			prefix: copy/part str 1
			name: copy name
		]
		files: attempt [read dir]
		unless block? files [return result]
		foreach file files [
			if any [empty? name find/match file name] [append result form file]
		]
		if console? [common-substr result]
		if all [not empty? result any [has-common-part? 1 = length? result]] [
			poke result 1 rejoin [prefix first result]
		]
		result
	]

	zep-complete-path: func [
		"Internal Use Only"
		str [string!]
		console? [logic!]
		/local result pos prefix last-part value word names first?
	][
		result: make block! 8
		pos: find/last str #"/"
		prefix: copy/part str next pos
		last-part: copy next pos
		first?: true
		foreach segment split copy/part str pos #"/" [
			word: attempt [to word! segment]
			unless word? word [return result]
			either first? [
				first?: false
				unless value? word [return result]
				set/any 'value get/any word
			][
				unless object? :value [return result]
				unless find words-of :value word [return result]
				set/any 'value get/any in :value word
			]
		]
		names: case [
			any-function? :value [
				collect [
					foreach item spec-of :value [
						if all [refinement? item item <> /local] [keep item]
					]
				]
			]
			object? :value [words-of :value]
			true [any [select system/catalog/accessors type?/word :value []]]
		]
		foreach name names [
			if any [empty? last-part find/match form name last-part] [
				append result form name
			]
		]
		if console? [common-substr result]
		if all [not empty? result any [has-common-part? 1 = length? result]] [
			poke result 1 rejoin [prefix first result]
		]
		result
	]

	complete-input: func [
		str [string!]
		console? [logic!]
		/local result insert? before start delim? pos word line candidate
	][
		has-common-part?: false
		result: make block! 8
		insert?: not tail? str
		before: copy/part head str str
		start: 1
		delim?: false
		foreach delimiter [#"^-" #" " #"[" #"(" #":" #"'" #"{"] [
			if pos: find/last before delimiter [
				delim?: true
				if start < (1 + index? pos) [start: 1 + index? pos]
			]
		]
		word: copy at before start
		unless empty? word [
			case [
				all [#"%" = first word 1 < length? word] [
					append result 'file
					append result zep-complete-file word console?
				]
				all [#"/" <> first word find word #"/"] [
					append result 'path
					append result zep-complete-path word console?
				]
				true [
					append result 'word
					foreach name words-of system/words [
						if all [value? name find/match form name word] [
							append result mold name
						]
					]
					if pos: find next result word [swap next result pos]
					if console? [common-substr next result]
				]
			]
		]
		if console? [
			result: next result
			if any [has-common-part? 1 = length? result] [
				either all [not has-common-part? word = first result] [
					clear result
				][
					either any [insert? delim?] [
						line: copy/part head str start - 1
						append line first result
						candidate: tail line
						if insert? [append line str]
						poke result 1 at line index? candidate
					][
						poke result 1 tail first result
					]
				]
			]
		]
		result
	]
]
