Zep [
	Title: "Preprocessor"
	Purpose: {
		Rewrites a block in place before it is evaluated: carries out the
		directives (#if, #do, #macro ...) and expands named and pattern
		macros. Its state lives in the preprocessor object and persists from
		one expansion to the next until a reset.
	}
]

preprocessor: none

context [
	e: none	; where a pattern macro's match ends

	; A macro whose result is expanded again at the same place, with the code
	; no shorter than before, may never finish (a macro that gives its own
	; call back). Such rewrites in a row are counted and stopped at a limit
	; far above what a real chain of expansions needs.
	rewrite-limit: 100000
	rewrite-at: none
	rewrite-length: 0
	rewrites: 0
	count-rewrite: func [pos [block! paren!] name [string!] /local size][
		size: length? head pos
		either all [same? pos rewrite-at size >= rewrite-length] [
			rewrites: rewrites + 1
			if rewrites > rewrite-limit [
				rewrite-at: none
				rewrites: 0
				cause-error 'internal 'limit-hit rejoin ["macro expansion of " name]
			]
		][
			rewrite-at: pos
			rewrites: 0
		]
		rewrite-length: size
	]

	pp: context [
		exec: context [config: none]
		protos: make block! 10
		macros: [<none>]
		stack: make block! 10
		syms: make block! 20
		depth: 0
		active?: true
		trace?: false
		s: none

		; Ends the expansion after an error: back to the console's prompt, or,
		; without a running console, the end of the process with a failure
		; status. The console object always exists; it is running once it has
		; sized itself (its size is 0x0 until then).
		do-quit: does [
			either all [
				object? system/console
				0x0 <> system/console/size
			] [throw/name 'halt-request 'console] [quit/return 1]
		]

		throw-error: func [error [error!] cmd [issue!] code [block!] /local where][
			print ["*** Preprocessor Error in" mold cmd]
			where: reduce [cmd]
			new-line/all where off
			error/where: where
			print form :error
			do-quit
		]

		syntax-error: func [s [block! paren!] e [block! paren!]][
			print [
				"*** Preprocessor Error: Syntax error^/*** Where:"
				trim/head mold/only to block! copy/part s next e
			]
			do-quit
		]

		do-safe: func [
			code [block! paren!]
			/manual
			/with cmd [issue!]
			/local result traced? start
		][
			traced?: all [trace? not with]
			if traced? [
				print ["preproc: matched" mold/flat copy/part get code/2 get code/3]
				print ["preproc: eval macro" copy/part mold/flat body-of first code 80]
			]
			if error? set/any 'result try to block! code [
				throw-error :result any [cmd #macro] to block! code
			]
			if manual [
				start: get code/2
				if same? :result start [count-rewrite start "a [manual] macro"]
				unless all [
					series? :result
					(type? :result) = type? start
					same? head :result head start
				][
					print [
						"*** Macro Error: [manual] macro not returning a position^/*** Where:"
						mold code
					]
					do-quit
				]
			]
			if traced? [print ["preproc: ==" mold :result]]
			either unset? :result [copy []] [:result]
		]

		do-code: func [code [block! paren!] cmd [issue!] /local spec value word][
			clear syms
			foreach value code [
				if all [set-word? :value not in exec value] [append syms to word! value]
			]
			unless empty? syms [
				spec: make block! 2 * length? syms
				foreach word syms [append spec to set-word! word]
				append spec none
				exec: make exec spec
				rebind-all
			]
			do-safe/with bind to block! code exec cmd
		]

		rebind-all: func [/local rebind][
			bind protos exec
			rebind: func [list /local value][
				foreach value list [
					case [
						function? :value [bind body-of :value exec]
						any [block? :value paren? :value] [rebind value]
					]
				]
			]
			rebind macros
		]

		count-args: func [spec [block!] /block /local count kinds value][
			count: 0
			kinds: make block! 4
			foreach value spec [
				if refinement? :value [break]
				if any [word? :value lit-word? :value get-word? :value] [
					count: count + 1
					append kinds type? :value
				]
			]
			either block [kinds] [count]
		]

		arg-mode?: func [spec [block!] idx [integer!]][
			pick count-args/block spec idx
		]

		func-arity?: func [spec [block!] /with path [path!] /block /local kinds at name][
			kinds: count-args/block spec
			if with [
				foreach name next to block! path [
					unless at: find spec to refinement! name [
						print ["*** Macro Error: unknown refinement^/*** Where:" mold path]
						do-quit
					]
					append kinds count-args/block next at
				]
			]
			either block [kinds] [length? kinds]
		]

		value-path?: func [path [path!] /local value count item][
			set/any 'value attempt [get/any first path]
			count: 1
			while [
				all [
					count < length? path
					find [block! paren! path! lit-path! set-path! get-path! object! port! error! map!]
						type?/word :value
				]
			][
				count: count + 1
				item: pick path count
				if get-word? :item [item: get item]
				if paren? :item [item: do item]
				set/any 'value either integer? :item [pick :value item] [select :value :item]
			]
			reduce [copy/part path count :value]
		]

		fetch-next: func [code [block! paren!] /local slots value kinds fn found op kind][
			slots: reduce [true]
			while [all [not empty? slots not tail? code]][
				set/any 'value first code
				either not first slots [
					remove slots
				][
					kinds: fn: none
					case [
						word? :value [
							if all [value? value any-function? get value] [
								fn: get value
								kinds: count-args/block spec-of :fn
							]
						]
						path? :value [
							found: value-path? value
							if any-function? pick found 2 [
								fn: pick found 2
								kinds: func-arity?/block/with spec-of :fn to path! head insert
									copy skip to block! value length? first found first value
							]
						]
					]
					op: pick code 2
					either all [
						word? :op
						value? op
						op? get op
						any [none? kinds 1 >= length? kinds word! = first kinds]
					][
						code: next code
						change slots word! = second count-args/block spec-of get op
					][
						either kinds [
							if op? :fn [return skip code 2]
							remove slots
							foreach kind reverse copy kinds [insert slots kind = word!]
						][
							unless any [set-word? :value set-path? :value] [remove slots]
						]
					]
				]
				code: next code
			]
			code
		]

		eval: func [code [block! paren!] cmd [issue!] /local after expression result][
			after: fetch-next code
			expression: copy/part code after
			if trace? [print ["preproc:" mold cmd mold expression]]
			set/any 'result do-code expression cmd
			if trace? [print ["preproc: ==" mold :result]]
			reduce [:result after]
		]

		do-macro: func [name pos [block! paren!] arity [integer!] /local saved at command result][
			count-rewrite pos mold name
			depth: depth + 1
			saved: s
			at: next pos
			loop arity [
				if tail? at [break]
				s: at
				parse at [macros to end]
				at: next at
			]
			command: copy/part pos arity + 1
			if trace? [print ["preproc: eval macro" mold command]]
			at: next command
			while [not tail? at][
				case [
					word? first at [change at to lit-word! first at]
					path? first at [change at to lit-path! first at]
				]
				at: next at
			]
			set/any 'result do bind command exec
			if unset? :result [
				print ["*** Macro Error: no value returned by" name "macro"]
				do-quit
			]
			if trace? [print ["preproc: ==" mold :result]]
			s: saved
			change/part s :result arity + 1
			depth: depth - 1
			if depth > 0 [parse s [macros to end]]
			s: saved
			:result
		]

		register-macro: func [
			spec [block!]
			/local name count body fn rule manual? pattern
		][
			name: first spec
			count: 0
			unless all [
				parse third spec [
					any [
						opt string! opt block!
						[word! (count: count + 1) | /local any word!]
						opt [ahead block! into [some word!]]
					]
				]
				any [
					set-word? :name
					all [count = 2 any [not block? :name not empty? name]]
				]
			][
				print [
					"*** Macro Error: invalid specification^/*** Where:"
					mold/only copy/part spec 3
				]
				do-quit
			]
			either set-word? :name [
				rule: reduce [
					to lit-word! name
					to paren! reduce ['do-macro to lit-word! name 's count]
					to get-word! 's
				]
				append protos copy/part spec 4
			][
				body: bind copy/deep fourth spec exec
				fn: either 'function = second spec [function third spec body] [func third spec body]
				manual?: all [block? first third spec find first third spec 'manual]
				pattern: :name
				rule: compose/deep/only [
					s: (pattern) e:
					(to paren! either manual? [
						compose/deep [s: do-safe/manual [(:fn) s e]]
					][
						compose/deep [s: change/part s do-safe [(:fn) s e] e]
					])
					:s
				]
			]
			either tag? first macros [remove macros] [insert macros '|]
			insert macros rule
			exec: make exec protos
			rebind-all
		]

		reset: func [job [object! none!]][
			exec: context [config: none]
			exec/config: job
			clear protos
			append clear macros <none>
		]

		expand: func [code [block! paren!] job [object! none!] /clean][
			either clean [reset job] [exec/config: job]
			parse code main-rule
			code
		]
	]

	; The directives. Each takes the position of its directive and answers
	; where parsing resumes.

	truthy?: func [value [any-type!]][not any [none? :value false = :value]]

	; Replaces the directive through `end` by the value (a block's values
	; spliced) while the preprocessor is active; otherwise passes over them.
	replace-at: func [pos end value][
		either pp/active? [change/part pos :value end pos] [end]
	]

	do-if: func [pos /local found after][
		found: pp/eval next pos first pos
		after: second found
		unless block? pick after 1 [pp/syntax-error pos after]
		replace-at pos next after either truthy? first found [first after] [[]]
	]

	do-either: func [pos /local found after][
		found: pp/eval next pos first pos
		after: second found
		unless all [block? pick after 1 block? pick after 2] [pp/syntax-error pos after]
		replace-at pos skip after 2 either truthy? first found [first after] [second after]
	]

	do-switch: func [pos /local found after cases body][
		found: pp/eval next pos first pos
		after: second found
		unless block? cases: pick after 1 [pp/syntax-error pos after]
		body: any [select cases first found select cases #default]
		replace-at pos next after either body [:body] [[]]
	]

	do-case: func [pos /local at found body][
		unless block? at: pick pos 2 [pp/syntax-error pos next pos]
		body: []
		while [not tail? at][
			found: pp/eval at first pos
			at: second found
			if truthy? first found [
				body: pick at 1
				break
			]
			at: next at
		]
		replace-at pos skip pos 2 :body
	]

	do-do: func [pos /local keep? code result][
		keep?: 'keep = pick pos 2
		code: pick pos either keep? [3] [2]
		unless block? :code [pp/syntax-error pos next pos]
		if pp/trace? [print ["preproc: eval" mold code]]
		set/any 'result pp/do-code code first pos
		either keep? [
			if pp/trace? [print ["preproc: ==" mold :result]]
			either pp/active? [change/part pos :result skip pos 3] [skip pos 3]
		][
			replace-at pos skip pos 2 []
		]
	]

	do-local: func [pos /local code count][
		unless block? code: pick pos 2 [pp/syntax-error pos next pos]
		append pp/stack negate length? pp/macros
		append/only pp/stack tail pp/protos
		pp/expand code pp/exec/config
		change/part pos code skip pos 2
		clear take/last pp/stack
		count: (length? pp/macros) + take/last pp/stack
		remove/part pp/macros count
		if 1 = length? pp/macros [change pp/macros <none>]
		pos
	]

	do-reset: func [pos][
		pp/reset pp/exec/config
		remove pos
	]

	on-off?: func [pos][
		unless find [on off] pick pos 2 [pp/syntax-error pos next pos]
		'on = pick pos 2
	]

	do-trace: func [pos][
		pp/trace?: on-off? pos
		remove/part pos 2
	]

	do-process: func [pos /local at][
		pp/active?: on-off? pos
		remove/part pos 2
		if pp/active? [return pos]
		either at: find pos #process [at] [
			pp/active?: true
			tail pos
		]
	]

	do-define: func [pos][
		unless all [
			find [set-word! word! lit-word! block!] type?/word pick pos 2
			find [func function] pick pos 3
			block? pick pos 4
			block? pick pos 5
		][
			pp/syntax-error pos skip pos 4
		]
		pp/register-macro copy/part next pos 4
		remove/part pos 5
	]

	; The file is loaded and expanded in its own folder, for the macros and
	; words it defines; the directive becomes `do`, which runs it.
	do-include: func [pos /local file saved code][
		unless pp/active? [return next pos]
		file: pick pos 2
		saved: what-dir
		attempt [
			code: load file
			if file? file [change-dir first split-path clean-path file]
			pp/expand code pp/exec/config
		]
		change-dir saved
		change pos 'do
		next pos
	]

	do-include-binary: func [pos /local file][
		unless pp/active? [return skip pos 2]
		file: pick pos 2
		if string? file [change next pos to-zep-file file]
		change/only pos to path! [read binary]
		next pos
	]

	; The directives are tried only at an issue!, so that ordinary values
	; pass with a few tests.
	main-rule: bind [
		while [
			s: [
				macros
				| 'routine 2 skip
				| ahead issue! [
					#system skip
					| #system-global skip
					| #include (s: do-include s) :s
					| #include-binary [file! | string!] (s: do-include-binary s) :s
					| #if (s: do-if s) :s
					| #either (s: do-either s) :s
					| #switch (s: do-switch s) :s
					| #case (s: do-case s) :s
					| #do (s: do-do s) :s
					| #local (s: do-local s) :s
					| #reset (s: do-reset s) :s
					| #trace (s: do-trace s) :s
					| #process (s: do-process s) :s
					| #macro (s: do-define s) :s
					| skip
				]
				| ahead [block! | paren!] into main-rule
				| skip
			]
		]
	] pp

	set 'preprocessor pp
]

expand-directives: func [
	"Invokes the preprocessor on argument list, modifying and returning it"
	code [block! paren!] "List of Zep values to preprocess"
	/clean "Clear all previously created macros and words"
	/local saved
][
	saved: preprocessor/s
	either clean [
		preprocessor/expand/clean code system/build/config
	][
		preprocessor/expand code system/build/config
	]
	preprocessor/s: saved
	code
]
