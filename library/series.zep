Zep [
	Title: "Value, series and parse helpers"
	Purpose: {
		Shorthands for objects and bitsets, series utilities, arithmetic
		with precedence, the parse tracer, type scanning, error raising
		and message sending.
	}
]

context: func [
	"Makes a new object from an evaluated spec"
	spec [block!]
][
	make object! spec
]

alter: func [
	"If a value is not found in a series, append it; otherwise, remove it. Returns true if added"
	series [series!]
	value
	/local found
][
	either found: find series :value [
		; What find matched goes, whole: a text's characters, a block's values.
		remove/part found case [
			all [any-block? series any-block? :value] [length? value]
			not any [any-string? series binary? series] [1]
			tag? :value [2 + length? value]
			any [binary? :value any-string? :value] [length? value]
			true [length? form :value]
		]
		false
	] [append series :value true]
]

offset?: func [
	"Returns the offset between two series positions"
	series1 [series!]
	series2 [series!]
][
	subtract index? series2 index? series1
]

repend: func [
	"Appends a reduced value to a series and returns the series head"
	series [series!]
	value
	/only "Appends a block value as a block"
][
	either any [only not any-block? series] [
		insert/only tail series reduce :value
	][
		reduce/into :value tail series
	]
	head series
]

; REPLACE gathers the changed part of the series (from its first match to
; its tail) in a new series as the matches are found, then puts it in place
; with one change: changing the series at each match would move its whole
; tail every time, which grows with the square of its length. A match is
; looked for in the series as it stands, after the end of the last one, as
; it would be after changing it.
context [
	; Any-string values are searched and rebuilt as string! views of their
	; units, so that a tag or a url is copied unit for unit and a value is
	; converted only where the series' own type converts it.
	raw: func [series] [either any-string? :series [as string! series] [series]]
	converts?: func [series] [all [any-string? series not string? series]]
	converted: func [series new] [as string! append copy/part series 0 :new]

	; Puts the gathered part, and the units after the last match, in place
	; from the first match on.
	put-back: func [out start mark] [
		append out mark
		change/part start out length? start
	]

	; Parse mode over one level: its matches are gathered and put in place
	; when the level is done; a sub-list met on the way is handled (and
	; changed) at once. Answers true once a match was replaced and /all is
	; not given, so that every level stops.
	parse-level: func [
		series pattern value all? case? deep?
		/local text convert? out start mark stop? rule here there sub
	][
		text: raw series
		convert?: converts? series
		stop?: false
		rule: [
			any [
				end break
				| if (stop?) to end break
				; An empty match is replaced once, then one value is
				; passed, so that every step moves on.
				| here: pattern there: (
					unless out [out: copy/part here 0 start: mark: here]
					append/part out mark here
					either convert? [
						append out converted series either any-function? :value [value] [:value]
					][
						append out either any-function? :value [value] [:value]
					]
					mark: there
					stop?: not all?
				) opt [if (same? here there) skip]
				| if (deep?) ahead any-list! set sub skip (
					stop?: parse-level sub :pattern :value all? case? deep?
				)
				| skip
			]
		]
		either case? [parse/case text rule] [parse text rule]
		if out [put-back out start mark]
		stop?
	]

	set 'replace func [
		"Replaces values in a series, in place"
		series [any-block! any-string! binary! vector!] "The series to be modified"
		pattern "Specific value or parse rule pattern to match"
		value "New value, replaces pattern in the series"
		/all "Replace all occurrences, not just the first"
		/deep "Replace pattern in all sub-lists as well"
		/case "Case-sensitive replacement"
		/local rule? form? size pos convert? out start mark
	][
		; ALL and CASE name the refinements here: the natives are reached
		; through system/words.
		rule?: system/words/any [
			system/words/all [deep any-list? series]
			system/words/all [
				system/words/any [binary? series any-string? series]
				system/words/any [block? :pattern bitset? :pattern]
			]
		]
		form?: system/words/all [
			any-string? series
			not system/words/any [block? :pattern bitset? :pattern]
			system/words/any [not any-string? :pattern tag? :pattern]
		]
		if form? [pattern: form :pattern]
		if system/words/all [
			not form? rule? not system/words/any [block? :pattern bitset? :pattern]
		][
			pattern: reduce ['quote :pattern]
		]
		if rule? [
			parse-level series :pattern :value all case
				system/words/all [deep not binary? series]
			return series
		]
		size: either system/words/any [
			system/words/all [
				system/words/any [binary? series any-string? series]
				series? :pattern
			]
			system/words/all [any-list? series any-list? :pattern]
		][length? :pattern] [1]
		convert?: converts? series
		; An empty pattern matches nothing.
		pos: either size > 0 [raw series] [tail raw series]
		while [pos: either case [find/case pos :pattern] [find pos :pattern]] [
			unless out [out: copy/part pos 0 start: mark: pos]
			append/part out mark pos
			either convert? [
				append out converted series either any-function? :value [value] [:value]
			][
				append out either any-function? :value [value] [:value]
			]
			mark: pos: skip pos size
			unless all [break]
		]
		if out [put-back out start mark]
		series
	]
]

; MATH groups ** from the right, then * / % // from the left, in place in
; a deep copy, then evaluates what remains (+ - and the rest) left to right.
context [
	levels: [[**] [* / % //]]

	; Evaluates a run of operand, operator and operand.
	run: func [code [block! paren!] safe [logic!]] [
		either safe [attempt [do code]] [do code]
	]

	; Groups every level in the block or paren, nested parens first.
	group: func [code [block! paren!] safe [logic!] /local ops] [
		foreach ops levels [group-level code ops safe]
	]

	group-level: func [
		code [block! paren!] ops [block!] safe [logic!]
		/local right?
	][
		right?: ops = [**]
		while [not tail? code] [
			if paren? first code [group first code safe]
			either all [
				word? pick code 2
				find ops pick code 2
				3 <= length? code
			][
				if paren? pick code 3 [group pick code 3 safe]
				if right? [group-level skip code 2 ops safe]
				change/part code run copy/part code 3 safe 3
			][
				code: next code
			]
		]
	]

	set 'math func [
		"Evaluates expression using math precedence rules"
		datum [block! paren!] "Expression to evaluate"
		/safe "Returns NONE on error"
	][
		datum: copy/deep datum
		group datum safe
		run datum safe
	]
]

charset: func [
	"Shortcut for `make bitset!`"
	spec [block! integer! char! string! bitset! binary!]
][
	make bitset! spec
]

; The parse tracer: on-parse-event prints each event indented by the depth
; of the rules, which parse-trace resets.
context [
	p-indent: make string! 30

	on-parse-event: func [
		"Standard parse/trace callback used by PARSE-TRACE"
		event [word!] "Trace events: push, pop, fetch, match, iterate, paren, end"
		match? [logic!] "Result of last matching operation"
		rule [block!] "Current rule at current position"
		input [series!] "Input series at next position to match"
		stack [block!] "Internal parse rules stack"
		return: [logic!] "TRUE: continue parsing, FALSE: stop and exit parsing"
	][
		switch event [
			push [
				print [p-indent "-->"]
				append p-indent "  "
			]
			pop [
				clear skip tail p-indent -2
				print [p-indent "<--"]
			]
			fetch [
				print [
					p-indent "input:" mold/flat/part input 50 #"^/"
					p-indent "match:" mold/flat/part rule 50 p-indent
				]
			]
			match [print [p-indent "==>" either match? ["matched"] ["not matched"]]]
			end [print ["return:" match?]]
		]
		true
	]

	set 'parse-trace func [
		"Wrapper for parse/trace using the default event processor"
		input [series!]
		rules [block!]
		/case "Uses case-sensitive comparison"
		/part "Limit to a length or position"
		limit [integer!]
		return: [logic! block!]
	][
		clear p-indent
		either case [
			either part [
				parse/case/part/trace input rules limit :on-parse-event
			][
				parse/case/trace input rules :on-parse-event
			]
		][
			either part [
				parse/part/trace input rules limit :on-parse-event
			][
				parse/trace input rules :on-parse-event
			]
		]
	]
]

suffix?: func [
	"Returns the suffix (extension) of a filename or url, or NONE if there is no suffix"
	path [file! url! string! email!]
][
	if all [path: find/last path #"." not find path #"/"] [to file! path]
]

send: func [
	target [object! port! email!] "NB: only object! is currently supported"
	msg "Message to send"
	/no-wait "Do not block on sending"
][
	; Only faces take messages (FACE? and SEND-EVENT come with the view
	; engine); other targets are ignored.
	if all [object? target value? 'face? face? target] [
		case [
			word? :msg [msg: reduce [quote type: msg quote face: target]]
			not block? :msg [cause-error 'script 'invalid-arg reduce [:msg]]
		]
		put msg 'face target
		apply 'send-event [msg /no-wait no-wait]
	]
]

scan: func [
	"Returns the guessed type of the first serialized value from the input"
	buffer [binary! string!] "Input UTF-8 buffer or string"
	/next "Returns both the type and the input after the value"
	/fast "Fast scanning, returns best guessed type"
	return: [datatype! none!] "Recognized or guessed type, or NONE on empty input"
][
	either fast [
		either next [transcode/next/prescan buffer] [transcode/prescan buffer]
	][
		either next [transcode/next/scan buffer] [transcode/scan buffer]
	]
]

cause-error: func [
	"Causes an immediate error throw, with the provided information"
	err-type [word!]
	err-id [word!]
	args [block! string!]
][
	if string? args [args: reduce [args]]
	args: reduce args
	do make error! [
		type: err-type
		id: err-id
		arg1: pick args 1
		arg2: pick args 2
		arg3: pick args 3
	]
]

pad: func [
	"Pad a FORMed value on right side with spaces"
	str "Value to pad, FORM it if not a string"
	n [integer!] "Total size (in characters) of the new string"
	/left "Pad the string on left side"
	/with "Pad with char"
	c [char!]
	return: [string!] "Modified input string at head"
][
	unless string? str [str: form str]
	n: n - length? str
	if n > 0 [insert/dup either left [str] [tail str] any [c #" "] n]
	str
]

eval-set-path: func ["Internal Use Only" value1] []
