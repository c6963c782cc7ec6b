Zep [
	Title: "Help"
	Purpose: {
		HELP, ?, HELP-STRING, FETCH-HELP, WHAT, SOURCE and ABOUT answer
		questions about the running system from the values themselves:
		function specs (read by FUNC-SPEC-CTX, the spec parser), the words
		of the global context, the fields of objects and maps and the
		accessors of datatypes. Everything is gathered in one output buffer
		and printed (or returned) as one string; lines wider than the
		console are cut with "...".
	}
]

a-an: func [
	"Returns the appropriate variant of a or an (simple, vs 100% grammatically correct)"
	str [string!]
	/pre "Prepend to str"
	/local article
][
	article: either all [not empty? str  find "aeiou" first str] ["an"] ["a"]
	either pre [rejoin [article " " str]] [article]
]

ellipsize-at: func [
	"Truncate and add ellipsis if str is longer than len"
	str [string!] "(modified)"
	len [integer!] "Max length"
][
	if len < length? str [
		append clear skip str max 0 len - 3 "..."
		; A limit below 3 leaves no room for all of the dots.
		if len < length? str [clear skip str max 0 len]
	]
	str
]

; Helpers of help-ctx that are not among its fields live in a context
; around it.
help-ctx: get in context [
	; The console's width, or none when there is no console to measure.
	; A console object whose size is still unknown (a script run outside
	; the console) counts as none, so that output is not cut to nothing.
	console-width: func [/local size] [
		all [
			object? system/console
			pair? size: get in system/console 'size
			size/x > 0
			size/x
		]
	]

	; Where FUNC-SPEC-WORDS without /all stops: the first refinement, or
	; /local with /opt.
	cut-here?: func [pos opt] [
		all [refinement? first pos  any [not opt  /local = first pos]]
	]

	return-word?: func [value] [all [set-word? :value  'return = to word! value]]

	; The frame on top of the spec parser's stack.
	cur-frame: none

	; A sound type block names datatypes and typesets only, or is a
	; sequence of function! or routine! each followed by a block.
	; Its words are only read, never evaluated.
	sound-type-block?: func [types [block!] /local value] [
		if parse types [some [[quote function! | quote routine!] block!]] [return true]
		foreach item types [
			; A word with no value (a misspelt type) is no type either.
			set/any 'value either word? :item [attempt [get/any item]] [:item]
			unless any [datatype? get/any 'value typeset? get/any 'value] [return false]
		]
		true
	]

	ctx: context [
		DOC_SEP: copy "=>"
		DEF_SEP: copy ""
		NO_DOC: copy ""
		HELP_ARG_COL_SIZE: 12
		HELP_TYPE_COL_SIZE: 12
		HELP_COL_1_SIZE: 15
		RT_MARGIN: 1
		DENT_1: "    "
		DENT_2: "        "
		NON_CONSOLE_SIZE: 120
		output-buffer: make string! 1000

		_print: func [
			value
			/fit
			/local line width
		][
			_prin :value
			if fit [
				line: any [find/last/tail output-buffer #"^/"  output-buffer]
				width: either console-width [max 1 console-width] [NON_CONSOLE_SIZE]
				ellipsize-at line width - RT_MARGIN
			]
			append output-buffer #"^/"
		]

		_prin: func [value] [
			append output-buffer case [
				string? :value [:value]
				block? :value [form reduce value]
				char? :value [form value]
				'else [mold :value]
			]
		]

		as-arg-col: func ["Format value as argument column output" value] [
			pad form :value HELP_ARG_COL_SIZE
		]

		as-col-1: func ["Format value as first column output" value] [
			pad form :value HELP_COL_1_SIZE
		]

		as-type-col: func ["Format value as type column output" value [any-type!]] [
			pad mold type? get/any 'value HELP_TYPE_COL_SIZE
		]

		dot-str: func ["Add an ending dot if there isn't one" str [string!]] [
			str: copy str
			unless #"." = last str [append str #"."]
			str
		]

		VAL_FORM_LIMIT: does [
			either console-width [max 0 console-width - HELP_COL_1_SIZE - RT_MARGIN] [NON_CONSOLE_SIZE]
		]

		fmt: func [v /molded] [
			either any [molded not string? :v] [mold/flat/part :v VAL_FORM_LIMIT + 1] [v]
		]

		form-value: func [value [any-type!] /local doc] [
			case [
				unset? get/any 'value [""]
				; A doc string of several lines is shown on one, so that the
				; table's rows stay one line each.
				any-function? :value [
					fmt either doc: doc-string :value [trim/lines doc] [spec-of :value]
				]
				any [any-block? :value vector? :value] [
					fmt form reduce [
						"length:" length? :value
						either 1 < index? :value [form reduce ["index:" index? :value]] [""]
						fmt :value
					]
				]
				object? :value [fmt words-of :value]
				map? :value [fmt keys-of :value]
				image? :value [fmt form reduce ["size:" value/size]]
				typeset? :value [fmt mold to block! :value]
				string? :value [fmt/molded :value]
				'else [fmt :value]
			]
		]

		get-sys-words: func [test [any-function!] /local result] [
			result: make block! 200
			foreach word words-of system/words [
				if test get/any word [append result word]
			]
			result
		]

		longest-word: func [words [block! object! map!]] [
			unless block? words [
				words: words-of words
				if empty? words [return ""]
			]
			if empty? words [return ""]
			forall words [change words form first words]
			sort/compare head words func [a b] [(length? a) < (length? b)]
			last head words
		]

		set?: func [value [any-type!]] [not unset? get/any 'value]

		value-is-type-str: func [value] [
			rejoin [mold :value " is " a-an/pre mold type? :value " value."]
		]

		word-is-value-str: func [
			word [word! path!]
			/only "Don't include value itself"
			/local value
		][
			set/any 'value get/any word
			rejoin [
				uppercase mold word " is " a-an/pre mold type? get/any 'value " value"
				either only ["."] [rejoin [": " form-value get/any 'value]]
			]
		]

		arg-info: func [
			"Returns name, type, and doc-string for the given word in the spec."
			spec [block!]
			word [word!]
			/local pos type desc
		][
			unless pos: find spec word [return none]
			type: desc: none
			pos: next pos
			if block? first pos [type: first pos  pos: next pos]
			if string? first pos [desc: dot-str first pos]
			reduce [word type desc]
		]

		doc-string: func ["Returns the doc string for a function." fn [any-function!] /local spec] [
			spec: spec-of :fn
			either all [block? spec string? first spec] [dot-str first spec] [none]
		]

		ext-word!: make typeset! [word! set-word! lit-word! get-word! refinement! issue!]

		ext-word?: func [value [any-type!]] [find ext-word! type? get/any 'value]

		func-spec-words: func [
			fn [any-function!]
			/opt "Include refinements and their arguments"
			/all "Include return:, /local and what follows; implies /opt"
			/local words pos everything
		][
			everything: all
			words: copy spec-of :fn
			remove-each value words [not ext-word? :value]
			pos: words
			unless everything [
				while [not tail? pos] [
					case [
						cut-here? pos opt [clear pos]
						return-word? first pos [remove pos]
						'else [pos: next pos]
					]
				]
			]
			words
		]

		; The spec parser. CUR-FRAME, the frame on top of its stack, lives in
		; a context of its own around it.
		func-spec-ctx: context [
			func-spec: context [
				desc: none
				attr: none
				params: []
				refinements: []
				locals: []
				returns: []
			]
			param-frame-proto: reduce ['name none 'type none 'desc none]
			refinement-frame-proto: reduce ['name none 'desc none 'params []]
			stack: make block! 8

			push: func [val] [append/only stack :val]

			pop: func [/local frame] [
				frame: take/last stack
				cur-frame: either empty? stack [none] [last stack]
				frame
			]

			push-param-frame: func [] [
				push cur-frame: copy param-frame-proto
			]

			push-refinement-frame: func [] [
				push cur-frame: copy/deep refinement-frame-proto
			]

			emit: func [key val] [
				change/only next find/skip cur-frame key 2 :val
			]

			parse-func-spec: func [
				"Parses a function spec and returns an object model of it."
				spec [block! any-function!]
				/local result name types desc frame words
					param-name= param-type= param-desc= param-attr= param=
					ref-param= refinement= locals= returns= attr-val= func-attr=
					func-desc= spec=
			][
				if any-function? :spec [spec: spec-of :spec]
				clear stack
				cur-frame: none
				result: make func-spec []
				result/params: make block! 4
				result/refinements: make block! 4
				result/locals: make block! 4
				result/returns: make block! 4

				param-name=: [
					set name [word! | get-word! | lit-word!]
					(push-param-frame emit 'name name)
				]
				param-type=: [
					set types block! (
						emit 'type types
						unless sound-type-block? types [
							help-ctx/_print ["Looks like we have a bad type spec:" mold types]
						]
					)
				]
				param-desc=: [set desc string! (emit 'desc desc)]
				param-attr=: [opt param-type= opt param-desc=]
				param=: [
					param-name= param-attr=
					(frame: pop  new-line/all frame true  append/only result/params frame)
				]
				ref-param=: [
					param-name= param-attr=
					(frame: pop  append/only select cur-frame 'params frame)
				]
				refinement=: [
					set name refinement!
					(push-refinement-frame emit 'name name)
					opt [set desc string! (emit 'desc desc)]
					any ref-param=
					(append/only result/refinements pop)
				]
				locals=: [
					set name refinement! if (name = /local)
					copy words any word! (result/locals: copy words)
				]
				returns=: [
					set name set-word! if ('return = to word! name)
					(push-param-frame emit 'name 'return)
					param-type= opt param-desc=
					(result/returns: pop)
				]
				attr-val=: [quote catch | quote throw | quote trace | quote no-trace]
				func-attr=: [set words block! if (parse words [some attr-val=]) (result/attr: copy words)]
				func-desc=: [set desc string! (result/desc: desc)]
				spec=: [
					opt func-attr=
					opt func-desc=
					any param=
					any [locals= to end | refinement= | returns=]
				]
				either parse spec spec= [result] [none]
			]
		]

		HELP-USAGE: rejoin [
			"^/"
			"^-Use HELP or ? to view built-in docs for functions, values ^/"
			"^-for contexts, or all values of a given datatype:^/"
			"^/"
			"^-^-help append^/"
			"^-^-? system^/"
			"^-^-? function!^/"
			"^/"
			"^-To search for values by name, use a word:^/"
			"^/"
			"^-^-? pri^/"
			"^-^-? to-^/"
			"^/"
			"^-To also search in function specs, use a string:^/"
			"^/"
			"^-^-? ^"pri^"^/"
			"^-^-? ^"issue!^"^/"
			"^/"
			"^-To buffer and return output, rather than printing results, ^/"
			"^-use help-string:^/"
			"^/"
			"^-^-help-string append^/"
			"^/"
			"^-Other useful functions:^/"
			"^/"
			"^-^-??     - Display a word and the value it references^/"
			"^-^-probe  - Print a molded value^/"
			"^-^-source - Show a function's source code^/"
			"^-^-what   - Show a list of known functions or words^/"
			"^-^-about  - Display version number and build date^/"
			"^-^-quit   - Leave the Zep console^/"
			"^-"
		]

		show-datatype-help: func [
			type [datatype!]
			/local found value col-1 accessors text
		][
			found: false
			foreach word words-of system/words [
				set/any 'value get/any word
				if all [set? get/any 'value  type = type? get/any 'value] [
					found: true
					col-1: rejoin [DENT_1 as-col-1 word]
					_print/fit case [
						datatype? :value [
							either accessors: select system/catalog/accessors word [
								text: mold accessors
								replace/all text "^/" "^/^-"
								[col-1 DOC_SEP text]
							] [[col-1]]
						]
						any-function? :value [[col-1 DOC_SEP trim/lines any [doc-string :value ""]]]
						'else [[col-1 DEF_SEP form-value :value]]
					]
				]
			]
			unless found [
				_print ["No" mold type "values were found in the global context."]
			]
		]

		form-param: func [param [block!] /no-name /local type desc] [
			type: select param 'type
			desc: select param 'desc
			form reduce [
				either no-name [""] [as-arg-col mold select param 'name]
				either type [mold/flat type] [NO_DOC]
				either desc [mold dot-str desc] [NO_DOC]
			]
		]

		print-param: func [param [block!] /no-name] [
			_print either no-name [form-param/no-name param] [form-param param]
		]

		show-function-help: func [
			"Displays help information about a function."
			word [word! path!]
			/local fn spec params
		][
			set/any 'fn either any-function? :word [:word] [get/any word]
			unless any-function? :fn [
				_print "show-function-help only works on words that refer to functions."
				exit
			]
			spec: func-spec-ctx/parse-func-spec :fn
			unless object? spec [
				_print "Func spec couldn't be parsed, may be malformed."
				_print mold :fn
				exit
			]
			_print "USAGE:"
			either op? :fn [
				params: spec/params
				_print [
					DENT_1
					mold select first params 'name
					form word
					mold select second params 'name
				]
			][
				_print [DENT_1 uppercase form word mold/only/flat func-spec-words :fn]
			]
			if spec/attr [
				_print ["^/ATTRIBUTES:^/" DENT_1 mold spec/attr]
			]
			_print compose [
				"^/DESCRIPTION:^/"
				(either spec/desc [reduce [DENT_1 dot-str trim/lines copy spec/desc "^/"]] [[]])
				DENT_1 word-is-value-str/only word
			]
			unless empty? spec/params [
				_print "^/ARGUMENTS:"
				foreach param spec/params [_print [DENT_1 form-param param]]
			]
			unless empty? spec/refinements [
				_print "^/REFINEMENTS:"
				foreach ref spec/refinements [
					_print [
						DENT_1
						as-arg-col mold/only select ref 'name
						DOC_SEP
						either desc: select ref 'desc [dot-str desc] [NO_DOC]
					]
					foreach param select ref 'params [
						_prin DENT_2
						print-param param
					]
				]
			]
			unless empty? spec/returns [
				_print "^/RETURNS:"
				if desc: select spec/returns 'desc [_print [DENT_1 dot-str desc]]
				_print [DENT_1 mold/flat select spec/returns 'type]
			]
		]

		show-map-help: func [word [word! path! map!] /local value width] [
			set/any 'value either map? word [word] [get/any word]
			if all [not map? word map? :value] [
				_print [uppercase form word "is a map! with the following words and values:"]
			]
			unless map? :value [
				_print "show-map-help only works on words that refer to maps."
				exit
			]
			width: length? longest-word value
			foreach key keys-of value [
				_print/fit [
					DENT_1 pad form key width DEF_SEP as-type-col select/case value key DEF_SEP
					form-value select/case value key
				]
			]
		]

		show-object-help: func [word [word! path! object!] /local value width] [
			set/any 'value either object? word [word] [get/any word]
			if all [not object? word object? :value] [
				_print [uppercase form word "is an object! with the following words and values:"]
			]
			unless object? :value [
				_print "show-object-help only works on words that refer to objects."
				exit
			]
			width: length? longest-word value
			foreach field words-of value [
				_print/fit [
					DENT_1 pad form field width DEF_SEP as-type-col get/any in value field DEF_SEP
					either same? get/any in value field output-buffer [""] [form-value get/any in value field]
				]
			]
		]

		]
] 'ctx

help-string: func [
	"Returns information about functions, values, objects, and datatypes."
	'word [any-type!] "Omit the word arg for HELP usage."
	/local value ref-given? ctx
][
	clear help-ctx/output-buffer
	case [
		unset? get/any 'word [help-ctx/_print help-ctx/HELP-USAGE]
		string? :word [what/with/spec/buffer word]
		all [word? :word  not value? :word] [what/with/buffer word]
		'else [
			ref-given?: any [word? :word path? :word]
			set/any 'value either ref-given? [get/any word] [get/any 'word]
			ctx: help-ctx
			case [
				all [ref-given? any-function? :value] [ctx/show-function-help word]
				any-function? :value [ctx/_print mold :value]
				datatype? :value [ctx/show-datatype-help value]
				object? :value [ctx/show-object-help either ref-given? [word] [value]]
				map? :value [ctx/show-map-help either ref-given? [word] [value]]
				all [ref-given? any [any-block? :value vector? :value]] [
					ctx/_print/fit reduce [
						ctx/word-is-value-str/only word ctx/DEF_SEP ctx/form-value :value
					]
				]
				image? :value [
					either all [object? system/view  value? 'view  any-function? get 'view] [
						view reduce ['image value]
					][
						ctx/_print/fit ctx/form-value :value
					]
				]
				ref-given? [ctx/_print ctx/word-is-value-str word]
				'else [ctx/_print ctx/value-is-type-str get/any 'value]
			]
		]
	]
	help-ctx/output-buffer
]

fetch-help: :help-string

help: func [
	"Displays information about functions, values, objects, and datatypes."
	'word [any-type!]
][
	print help-string :word
]

?: :help

what: func [
	"Lists all functions, or search for values"
	/with "Search all values that contain text in their name"
		text [word! string!]
	/spec "Search for text in value specs as well"
	/buffer "Buffer and return output, rather than printing results"
	/local found words value
][
	clear help-ctx/output-buffer
	found: false
	words: sort either with [
		help-ctx/get-sys-words :help-ctx/set?
	][
		help-ctx/get-sys-words :any-function?
	]
	foreach word words [
		set/any 'value get/any word
		if any [
			not with
			find form word text
			all [spec any-function? :value find mold spec-of :value text]
		][
			found: true
			help-ctx/_print/fit reduce [
				help-ctx/DENT_1 help-ctx/as-col-1 word help-ctx/as-type-col get/any 'value
				help-ctx/DEF_SEP help-ctx/form-value get/any 'value
			]
		]
	]
	unless found [help-ctx/_print "No matching values were found in the global context."]
	either buffer [help-ctx/output-buffer] [print help-ctx/output-buffer]
]

source: func [
	"Print the source of a function"
	'word [word! path!] "The name of the function"
	/local value
][
	set/any 'value get/any word
	print case [
		any [op? :value function? :value] [
			[append mold word ":" mold :value]
		]
		routine? :value [
			reduce [
				";" uppercase mold word "is a routine! value; its body is Zep/System code." "^/"
				append mold word ":" mold :value
			]
		]
		'else [
			reduce [uppercase mold word "is" a-an/pre mold type? get/any 'value "value, so source is not available."]
		]
	]
]

about: func [
	"Print Zep version information"
	/debug "Print full Zep and OS version information suitable for submitting issues"
	/cc "Also copy to clipboard"
	/local git os text
][
	; A build made outside a repository has no commit to name.
	git: system/build/git
	if all [object? git  none? git/commit] [git: none]
	os: os-info
	text: either debug [
		either git [
			form reduce [
				"-----------ZEP & PLATFORM VERSION-----------" "^/"
				"ZEP: [ branch:" mold git/branch "tag:" mold git/tag "ahead:" git/ahead
				"date:" either date? git/date [to-UTC-date git/date] [git/date]
				"commit:" mold git/commit "]" "^/"
				"PLATFORM: [ name:" mold os/name "OS:" mold to lit-word! system/platform
				"arch:" mold to lit-word! os/arch "version:" mold os/version
				"build:" mold os/build "]" "^/"
				"--------------------------------------------"
			]
		][
			rejoin [
				"Looks like this Zep binary has been built from source." "^/"
				"Please download latest build from our website:" "^/"
				"https://www.zep-lang.org/download/" "^/"
				"and try your code on it before submitting an issue."
			]
		]
	][
		text: form reduce [
			'Zep system/version 'for system/platform 'built
			either git [git/date] [system/build/date]
		]
		if git [append text rejoin [" commit " copy/part mold git/commit 8]]
		text
	]
	if cc [write-clipboard text]
	print text
]
