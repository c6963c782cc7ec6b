Zep [
	Title: "Debugger, profiler and tracer"
	Purpose: {
		SYSTEM/TOOLS holds the interactive debugger (DEBUG), the profiler
		(PROFILE) and the tracer (TRACE). All three run code under DO/TRACE
		through DO-HANDLER: the debugger keeps a shadow of the calls and of
		the expression stack and reads commands at the "debug> " prompt,
		the profiler counts calls and adds up their durations, the tracer
		prints each evaluation step.
	}
]

; Helpers of system/tools that are not among its fields live in a context
; around it.
system/tools: get in context [
	; The console's width, or none when there is no console to measure (a
	; console object whose size is still unknown counts as none).
	console-width: func [/local size] [
		all [
			object? system/console
			pair? size: get in system/console 'size
			size/x > 0
			size/x
		]
	]

	; How many anonymous functions the profiler has named so far.
	anon-count: 0

	; One entry per entry of FUN-STK under the profiler: true when the call
	; came from a function's body.
	call-kinds: make block! 10

	; Under the debugger, the evaluator's stack base at each level mark of
	; EXPR-STK and at each entry of FUN-STK. A throw or an error leaves
	; blocks and functions without their exit and epilog events: the first
	; event found below a level's base drops the level.
	level-bases: make block! 16
	call-bases: make block! 16

	; Ends the innermost level of EXPR-STK: cuts the stack at its mark and
	; goes back to where the level began. At the first level, goes back to
	; the head.
	leave-level: func [/local stk pos mark] [
		stk: it/expr-stk
		pos: back stk
		while [all [not head? pos  not integer? first pos]] [pos: back pos]
		either integer? first pos [
			mark: first pos
			clear pos
			it/expr-stk: at head stk mark
		][
			it/expr-stk: head stk
		]
		take/last level-bases
	]

	; Drops the levels and calls that a non-local exit left behind.
	drop-left: func [base [integer!]] [
		while [all [not empty? level-bases  base < last level-bases]] [leave-level]
		while [all [not empty? call-bases  base < last call-bases]] [
			take/last call-bases
			take/last it/fun-stk
		]
	]

	; Ends the profiler's innermost call: adds its duration to its name's
	; total (up to its epilog, or to now) and removes it.
	end-call: func [/local entry stop pos] [
		entry: skip tail it/fun-stk -3
		stop: any [entry/3 now/precise]
		if pos: find/only/skip it/profiling entry/1 3 [
			poke pos 3 pos/3 + difference stop entry/2
		]
		clear entry
		take/last call-kinds
	]

	; What each run of GUARDED puts back when it ends: the options object,
	; its kept values and the history length to go back to (or none).
	pending: make block! 4

	; Puts back what the runs after the first MARK entries of PENDING
	; changed, the innermost first.
	restore-to: func [mark [integer!] /local entry history] [
		while [mark < length? pending] [
			entry: take/last pending
			set entry/1 entry/2
			history: all [
				entry/3
				object? system/console
				block? get in system/console 'history
				system/console/history
			]
			if all [history  entry/3 < length? history] [
				remove/part history (length? history) - entry/3
			]
		]
	]

	; Runs RUNNER and then puts the options back (and with /history
	; removes the console history entries added meanwhile). RUNNER is a
	; function made from the tool's own code, so that an error raised in
	; it names the tool's call. When the code throws, the handler's END
	; event puts them back; the throw then travels on unchanged.
	guarded: func [
		options [object!]
		runner [function!]
		/history "Also remove the history entries added meanwhile"
		/local mark value length halted? failed?
	][
		mark: length? pending
		length: all [
			history
			object? system/console
			block? get in system/console 'history
			length? system/console/history
		]
		append/only pending reduce [options copy/deep values-of options length]
		; A halt thrown by the handler itself (QUIT at the debugger's prompt
		; while no function is running) gets no END event, nor does an
		; error raised before tracing starts (a script that cannot be
		; read): both are caught here, the options put back, and passed on.
		halted?: failed?: true
		set/any 'value catch/name [
			set/any 'value try/keep [
				set/any 'value runner
				failed?: false
				get/any 'value
			]
			halted?: false
			get/any 'value
		] 'console
		restore-to mark
		if halted? [throw/name get/any 'value 'console]
		if failed? [do :value]
		get/any 'value
	]

	it: context [
		fun-stk: make block! 10
		expr-stk: make block! 10
		watching: make block! 10
		profiling: make block! 30
		indent: 0
		hist-length: none
		dbg-usage: rejoin [
			"^-`help` or `?`: print a list of debugger's commands.^/"
			"^-`next` or `n` or just ENTER: evaluate next value.^/"
			"^-`continue` or `c`: exit debugging console but continue evaluation.^/"
			"^-`quit` or `q`: exit debugger and stop evaluation.^/"
			"^-`stack` or `s`: display the current calls and expression stack.^/"
			"^-`parents` or `p`: display the parents call stack.^/"
			"^-`:word`: outputs the value of `word`. If it is a `function!`, outputs the local context.^/"
			"^-`:a/b/c`: outputs the value of `a/b/c` path.^/"
			"^-`watch <word1> <word2>...`: watch one or more words. `w` can be used as shortcut for `watch`.^/"
			"^-`-watch <word1> <word2>...`: stop watching one or more words. `-w` can be used as shortcut for `-watch`.^/"
			"^-`+stack`  or `+s`: outputs expression stack on each new event.^/"
			"^-`-stack`  or `-s`: do not output expression stack on each new event.^/"
			"^-`+locals` or `+l`: output local context for each entry in the callstack.^/"
			"^-`-locals` or `-l`: do not output local context for each entry in the callstack.^/"
			"^-`+indent` or `+i`: indent the output of the expression stack.^/"
			"^-`-indent` or `-i`: do not indent the output of the expression stack.^/"
			"^-"
		]
		options: context [
			debug: context [
				active?: false
				show-stack?: true
				show-parents?: false
				show-locals?: false
				stack-indent?: false
			]
			trace: context [indent?: true]
			profile: context [
				sort-by: 'count
				types: make typeset! [function! action! native! op!]
			]
		]

		calc-max: func [used [integer!] return: [integer!]] [
			(any [console-width 72]) - used
		]

		show-context: func [ctx [function! object!] /local prefix value] [
			foreach word words-of :ctx [
				prefix: rejoin ["  > " pad mold word 10 ": "]
				prin prefix
				set/any 'value try [get/any in :ctx word]
				prin mold/flat/part get/any 'value calc-max length? prefix
				; A word that reads like a value is told apart from it.
				either all [word? get/any 'value  find [none true false unset] value] [
					print " (word!)"
				][
					print ""
				]
			]
		]

		show-parents: func [event [word!] /local calls entry name pos shown] [
			calls: make block! 32
			collect-calls calls
			unless empty? fun-stk [
				entry: either all [event = 'call  1 < length? fun-stk] [
					pick fun-stk (length? fun-stk) - 1
				][
					last fun-stk
				]
				if all [any-block? entry  name: first entry  pos: find/skip calls name 2] [
					calls: pos
				]
			]
			; The user's calls, from the innermost to the call of DEBUG.
			shown: make block! 16
			foreach [word position] calls [
				if all [word? word  'debug = word] [break]
				if all [word? word  function? get/any word] [insert shown word]
			]
			foreach word shown [
				print ["Call:" word]
				if options/debug/show-locals? [attempt [show-context get word]]
			]
		]

		show-stack: func [/local depth first? prefix] [
			print either empty? head expr-stk ["^/-empty stack-"] [""]
			depth: 0
			foreach entry head expr-stk [
				if any-block? entry [
					first?: true
					foreach value entry [
						prefix: copy "Stack: "
						if options/debug/stack-indent? [append/dup prefix "  " depth]
						print append prefix mold/flat/part get/any 'value calc-max 7 + (2 * depth)
						if first? [depth: depth + 1  first?: false]
					]
				]
			]
			print ""
		]

		show-watching: func [/local prefix value] [
			foreach word watching [
				prefix: rejoin ["Watch: " mold word ": "]
				set/any 'value try [get/any word]
				print append prefix mold/flat/part get/any 'value calc-max length? prefix
			]
		]

		do-command: func [event /local line words add? value failure] [
			unless value? 'ask [exit]
			until [
				line: trim ask "debug> "
				set/any 'failure try [
					case [
						empty? line []
						#":" = first line [
							set/any 'value get/any load next line
							either function? get/any 'value [show-context :value] [
								print ["==" mold get/any 'value]
							]
						]
						find "+-" first line [
							add?: #"+" = first line
							words: load next line
							unless block? :words [words: reduce [:words]]
							switch/default first words [
								watch w [
									either add? [append watching next words] [
										; Each given word (or path) stops being watched.
										foreach item next words [
											remove-each watched watching [
												any [
													:watched = :item
													:watched = attempt [to word! :item]
												]
											]
										]
									]
								]
								parents p [options/debug/show-parents?: add?]
								stack s [options/debug/show-stack?: add?]
								locals l [options/debug/show-locals?: add?]
								indent i [options/debug/stack-indent?: add?]
							] [print "Unknown command!"]
						]
						'else [
							words: load line
							unless block? :words [words: reduce [:words]]
							unless empty? words [
								switch/default first words [
									watch w [append watching next words]
									parents p [show-parents event]
									stack s [show-stack]
									next n [clear line]
									continue c [options/debug/active?: false  clear line]
									quit q [halt]
									help ? [print dbg-usage]
								] [print "Unknown command!"]
							]
						]
					]
				]
				if error? :failure [print :failure]
				empty? line
			]
		]

		debugger: func [
			event [word!]
			code [any-block! none!]
			offset [integer!]
			value [any-type!]
			ref [any-type!]
			frame [pair!]
			/local store opts text limit
		][
			opts: options/debug
			store: [
				either empty? expr-stk [
					append/only expr-stk append/only make paren! 1 get/any 'value
				][
					append/only last expr-stk get/any 'value
				]
			]
			unless find [init end] event [drop-left frame/x]
			switch event [
				fetch [
					if ref? get/any 'value [
						if value = @stop [opts/active?: true]
						if value = @go [opts/active?: false]
					]
					if paren? first expr-stk [remove expr-stk]
				]
				enter [
					unless empty? head expr-stk [
						append expr-stk index? expr-stk
						expr-stk: tail expr-stk
						append level-bases frame/x
					]
				]
				exit [
					either head? expr-stk [clear expr-stk  clear level-bases] [
						if all [paren? first expr-stk  not empty? first expr-stk] [
							set/any 'value first first expr-stk
						]
						; Back to the last level mark: the only integers on the
						; stack's own level.
						leave-level
						do store
					]
				]
				open [append/only expr-stk reduce [get/any 'value]]
				push [
					either any [set-word? get/any 'value  set-path? get/any 'value] [
						append/only expr-stk reduce [get/any 'value]
					] store
				]
				prolog [append/only fun-stk last expr-stk  append call-bases frame/x]
				epilog [unless empty? fun-stk [take/last fun-stk  take/last call-bases]]
				set return [
					unless empty? expr-stk [take/last expr-stk]
					do store
				]
				error [opts/active?: true]
				init end [
					clear fun-stk
					expr-stk: head expr-stk
					clear expr-stk
					clear level-bases
					clear call-bases
					indent: 0
					either event = 'init [
						hist-length: all [
							object? system/console
							block? get in system/console 'history
							length? system/console/history
						]
					][
						opts/active?: false
						restore-to 0
						if all [
							integer? hist-length
							object? system/console
							block? get in system/console 'history
							hist-length < length? system/console/history
						][
							remove/part system/console/history
								(length? system/console/history) - hist-length
						]
					]
				]
			]
			if all [
				opts/active?
				not find [init end enter exit prolog epilog expr] event
			][
				text: rejoin [
					"-----> " uppercase mold either event = 'fetch ['eval] [event] " "
					either event = 'set [rejoin [mold/flat :ref " "]] [""]
				]
				prin text
				limit: calc-max 1 + length? text
				print either all [any-function? get/any 'value  not find [set return push] event] [
					rejoin [mold/flat/part :ref limit " (" mold type? :value ")"]
				][
					mold/flat/part get/any 'value limit
				]
				if all [any-block? code  offset >= 0] [
					print ["Input:" mold/only/flat/part at head code offset + 1 calc-max 8]
				]
				unless empty? watching [show-watching]
				if opts/show-parents? [show-parents event]
				if opts/show-stack? [show-stack]
				do-command event
				if event = 'error [opts/active?: false]
			]
		]

		; The tracer: each event on a line, indented by the depth of blocks
		; and calls when options/trace/indent? is set. A call from code opens
		; a level (OPEN) that its return with code closes; the body of a
		; function (a call without code) opens one more, which the body's own
		; return closes, so a function called back from a native (a
		; comparator) leaves the depth as it found it. LEVELS holds, per
		; open level, the evaluator's stack base when it opened: a level
		; left without its closing event (by a return, break, throw or
		; error) is dropped at the first event found below its base.
		tracers: context [
			levels: make block! 32

			tracer: func [
				event [word!]
				code [any-block! none!]
				offset [integer!]
				value [any-type!]
				ref [any-type!]
				frame [pair!]
				/local text
			][
				[init end enter exit open return fetch push set call error throw catch]
				while [all [not empty? levels  frame/x < last levels]] [take/last levels]
				switch event [
					init [clear levels  exit]
					end [clear levels  restore-to 0  exit]
					enter open [append levels frame/x  exit]
					exit [take/last levels  exit]
				]
				if event = 'return [take/last levels]
				text: make string! 40
				if options/trace/indent? [append/dup text "  " length? levels]
				append text uppercase form event
				if find [set call return] event [append append text " " mold/flat :ref]
				append text " "
				append text either any-function? get/any 'value [
					rejoin ["(" mold type? :value ")"]
				][
					mold/flat/part get/any 'value calc-max 1 + length? text
				]
				print text
				if all [event = 'call  none? code] [append levels frame/x]
			]
		]

		; Calls are paired with their returns by kind: a function's body
		; reports its own call and return (no code), and its caller reports
		; a second return with code; a native reports a call and a return,
		; both with code. CALL-KINDS holds, per entry of FUN-STK, whether
		; the call came from a function's body.
		profiler: func [
			event [word!]
			code [any-block! none!]
			offset [integer!]
			value [any-type!]
			ref [any-type!]
			frame [pair!]
			/local name pos entry types body?
		][
			[init end call return prolog epilog]
			switch event [
				init [clear profiling  clear fun-stk  clear call-kinds]
				end [restore-to 0]
				call [
					types: options/profile/types
					if all [typeset? types  find types type? get/any 'value] [
						name: either any [any-function? get/any 'ref  "<anon>" = attempt [form :ref]] [
							anon-count: anon-count + 1
							append copy <anon> anon-count
						] [:ref]
						either pos: find/only/skip profiling name 3 [
							poke pos 2 pos/2 + 1
						][
							append profiling reduce [name 1 0:00:00]
						]
						append fun-stk reduce [name now/precise none]
						append call-kinds all [none? code  function? get/any 'value]
					]
				]
				prolog [unless empty? fun-stk [poke fun-stk (length? fun-stk) - 1 now/precise]]
				epilog [unless empty? fun-stk [poke fun-stk length? fun-stk now/precise]]
				return [
					either none? code [
						; A body's return ends the innermost body's call, and
						; any native call left without a return above it.
						if pos: find/last call-kinds true [
							while [(length? call-kinds) > index? pos] [end-call]
							end-call
						]
					][
						; A return with code ends the innermost native call of
						; that name, and the calls that a break, a throw or an
						; error left without a return above it.
						pos: length? call-kinds
						while [
							all [
								pos > 0
								any [pick call-kinds pos  :ref <> pick fun-stk pos * 3 - 2]
							]
						] [pos: pos - 1]
						if pos > 0 [
							while [(length? call-kinds) > pos] [end-call]
							end-call
						]
					]
				]
			]
		]

		do-handler: func [code [any-type!] handler [function!]] [
			either any [file? :code url? :code] [
				do-file code :handler none
			][
				do/trace :code :handler
			]
		]
	]

	set 'debug func [
		"Runs argument code through an interactive debugger"
		code [any-type!] "Code to debug"
		/later "Enters the interactive debugger later, on reading @stop value"
		/local tools
	][
		tools: system/tools
		guarded/history tools/options/debug does [
			tools/options/debug/active?: not later
			tools/do-handler :code :tools/debugger
		]
		()
	]

	set 'profile func [
		"Profile the argument code, counting calls and their cumulative duration, then print a report"
		code [any-type!] "Code to profile"
		/by "Sort by: 'name, 'count, 'time"
			cat [word!]
		/local tools result column rank rows
	][
		tools: system/tools
		if all [by  not find [name count time] cat] [
			cause-error 'script 'invalid-arg [cat]
		]
		guarded tools/options/profile does [
			tools/options/profile/sort-by: either by [cat] ['count]
			set/any 'result tools/do-handler :code :tools/profiler
			unless unset? get/any 'result [
				print ["==" mold/part get/any 'result tools/calc-max 2]
			]
			; The order asked for (the options are put back once the code ends).
		column: select [name 1 count 2 time 3] either by [cat] ['count]
			rows: make block! (length? tools/profiling) / 3
			foreach [name count time] tools/profiling [append/only rows reduce [name count time]]
			sort/compare rows func [a b] [
				either column = 1 [(form a/1) < (form b/1)] [(pick a column) > (pick b column)]
			]
			rank: 0
			foreach row rows [
				rank: rank + 1
				print [
					pad rejoin ["#" rank] 4
					pad either unset? get/any 'row/1 ["<anonymous>"] [form row/1] 16 "|"
					pad row/2 10 "|"
					pad row/3 10
				]
			]
		]
		()
	]

	set 'trace func [
		"Runs code and prints each evaluation step"
		code [any-type!] "Code to trace"
		/local tools
	][
		tools: system/tools
		guarded tools/options/trace does [
			clear tools/tracers/levels
			tools/do-handler :code :tools/tracers/tracer
		]
	]
] 'it
