Zep [
	Title: "Console"
	Purpose: {
		The console: the read-eval-print loop and the command-line
		handling in system/console, the configuration file that keeps the
		input history between runs (cli-console-ctx), and the shell words LIST-DIR, LS, DIR, LL, PWD, CD, HALT and EXPAND.
		Start-up calls cli-console-ctx/launch last.
	}
]

system/console: context [
	def-prompt: ">> "
	def-result: "=="
	prompt: def-prompt
	result: def-result
	history: make block! 200
	size: 0x0
	catch?: false
	delimiters: make block! 1
	ws: charset " ^/^-"
	gui?: false

	read-argument: func [
		"Handles the command line; returns the script's text, or none"
		/local args given taken file text blanks words dir
	][
		unless system/script/args [return none]
		args: system/options/args
		unless block? args [return none]
		given: copy args
		taken: 0
		; Options come first; "--" ends them, so that the argument after it
		; is the script even when it begins with "--".
		while [
			all [
				not tail? args
				find/match args/1 "--"
				any [head? args  not "--" == first back args]
			]
		][
			taken: taken + 1
			either "--catch" == args/1 [remove args catch?: true] [args: next args]
		]
		if tail? args [return none]

		file: to-zep-file args/1
		either error? set/any 'text try [read file] [
			print :text
			text: none
		][
			; The script runs in its own folder: a name with a folder in it
			; would name another file there, so it is made absolute.
			system/options/script: either %./ = first split-path file [file] [clean-path file]
			remove/part head args next args
			; The same arguments go from the command-line text, as it was made
			; from them: each in double quotes when empty or holding a blank
			; or a tab, with a blank after each when more follow. Only text
			; that begins so is cut.
			blanks: charset " ^-"
			words: make string! 64
			foreach arg copy/part given taken + 1 [
				either any [empty? arg  find arg blanks] [
					append append append words {"} arg {"}
				][
					append words arg
				]
				append words #" "
			]
			if empty? head args [remove back tail words]
			if find/match/case system/script/args words [
				remove/part system/script/args length? words
			]
		]
		dir: first split-path file
		unless dir = %./ [attempt [change-dir dir]]
		text
	]

	init: none	; a routine, stored once the object exists

	delimiter-map: reduce [
		block! #"["
		paren! #"("
		string! #"{"
		map! #"("
		point2D! #"("
		path! #"/"
		lit-path! #"/"
		get-path! #"/"
		set-path! #"/"
	]

	count: function [
		"Counts the characters equal to C in a row from S"
		s [string!]
		c [char!]
		/reverse "Count backwards from S"
		return: [integer!]
	][
		n: 0
		steps: length? head s
		either reverse [
			while [all [n < steps  not head? s  c == first s: back s]] [n: n + 1]
		][
			while [all [n < steps  not tail? s  c == first s]] [n: n + 1  s: next s]
		]
		n
	]

	delimiter-lex: func [
		event [word!]
		input [string! binary!]
		type [datatype! word! none!]
		line [integer!]
		token
		/local delimiter
	][
		[open close error]
		switch event [
			open [append delimiters delimiter-map/:type]
			close [
				delimiter: delimiter-map/:type
				if any [empty? delimiters  delimiter <> last delimiters] [throw 'stop]
				remove back tail delimiters
			]
		]
		; An error is raised by the lexer: CHECK-DELIMITERS tells from it
		; whether more lines can mend the text.
		true
	]

	check-delimiters: function [
		"False when the text is erroneous in a way more input cannot mend"
		buffer [string!]
		return: [logic!]
	][
		clear delimiters
		failure: none
		caught: catch [
			if error? set/any 'failure try [transcode/trace buffer :delimiter-lex] [
				; A syntax error: incomplete input throws break, a text that
				; more lines cannot mend throws stop.
				unless failure/type = 'syntax [throw 'stop]
				last-delimiter: last delimiters
				switch failure/id [
					missing [
						; A closer missing at the end of the text: the error
						; names the opener's text; a stray closer names itself.
						if all [
							find "])}" failure/arg2
							not empty? failure/arg3
							find "[(#{" first failure/arg3
						][
							if all [
								failure/arg2 = ")"
								2 <= length? delimiters
								#"/" = pick delimiters (length? delimiters) - 1
							][
								remove back back tail delimiters
							]
							throw 'break
						]
					]
					invalid [
						kind: attempt [to word! failure/arg2]
						case [
							kind = 'tag! [append delimiters #"<" throw 'break]
							kind = 'binary! [
								if #"}" <> pick back back tail buffer 1 [
									append delimiters #"{"
									throw 'break
								]
							]
							; A point ends on its own line: once a closer
							; follows, more lines cannot mend it.
							kind = 'point2D! [
								if all [
									last-delimiter = #"("
									not find any [find/last buffer failure/arg3  buffer] charset ")]"
								][throw 'break]
							]
							all [kind = 'string!  not empty? failure/arg3] [
								either #"%" = first failure/arg3 [
									if (count failure/arg3 #"%") > count/reverse back tail buffer #"%" [
										append delimiters #"{"
										throw 'break
									]
								][
									if last-delimiter = #"{" [throw 'break]
								]
							]
						]
					]
				]
				throw 'stop
			]
		]
		'stop <> :caught
	]

	try-do: func [
		"Evaluates CODE under the console's guards"
		code
		return: [any-type!]
		/local result
	][
		set/any 'result try/all/keep [catch/name code 'console]
		if 'halt-request = :result [
			print "(halted)"
			set/any 'result ()
		]
		get/any 'result
	]

	line: make string! 100
	buffer: make string! 10000
	cue: none
	mode: 'mono

	do-command: function [
		"Loads and evaluates the gathered input, prints the outcome"
		/local value prefix failure
	][
		code: try/keep [either value? 'load [load/all buffer] [transcode buffer]]
		either error? :code [print :code] [
			unless empty? code [
				set/any 'value try-do code
				case [
					error? :value [print :value print ""]
					unset? :value []
					'else [
						set/any 'failure try/keep [
							limit: max 1 size/x - 3
							text: either float? :value [
								form/part :value limit + 5
							][
								mold/part :value limit + 5
							]
							if limit < length? text [
								clear change at text max 1 limit - (length? form prompt) "..."
							]
							set/any 'prefix try/all [
								either block? :result [do result] [result]
							]
							case [
								string? :prefix []
								error? :prefix [
									prefix/where: "system/console/result"
									print form :prefix
									prefix: def-result
								]
								'else [prefix: none]
							]
							print [prefix text]
						]
						if error? :failure [print :failure]
					]
				]
			]
		]
		clear buffer
	]

	eval-command: func [
		"Takes one line of input"
		line [string!]
	][
		if mode = 'mono [clear delimiters]
		if all [tail? line  mode = 'mono] [exit]
		if all [not empty? line  #"^[" = last line] [
			cue: none
			clear buffer
			mode: 'mono
			print "(escape)"
			exit
		]
		cue: none
		append append buffer line #"^/"
		either check-delimiters buffer [
			either empty? delimiters [
				do-command
				mode: 'mono
			][
				mode: 'other
				cue: append form last delimiters "    "
			]
		][
			do-command
			mode: 'mono
		]
	]

	run: func [
		"The read-eval-print loop"
		/no-banner
		/local text line
	][
		unless no-banner [
			print ["--== Zep" system/version "==--" #"^/" "Type HELP for starting information." #"^/"]
		]
		forever [
			either cue [
				text: cue
			][
				set/any 'text try/all [either block? :prompt [do prompt] [prompt]]
				unless string? :text [
					either error? :text [
						text/where: "system/console/prompt"
						print :text
						prompt: def-prompt
						text: prompt
					][
						text: form :text
					]
				]
			]
			line: ask text
			; Ctrl-C, or Ctrl-D on an empty line, quits in the middle of a
			; multi-line input too, instead of gathering a "q" into it.
			if all [mode = 'other  _quit-key?] [quit]
			; At the end of redirected input, what is gathered is evaluated
			; and the console ends.
			if all [empty? line  _input-ended?] [
				unless empty? buffer [do-command]
				quit
			]
			eval-command line
		]
	]

	launch: function [
		"Runs the script named on the command line, or the console"
		/local code value
	][
		unless script: read-argument [run exit]
		header-at: none
		parse/case script [
			any [pos: "Zep" opt "/System" any ws "[" (header-at: pos) to end | skip]
		]
		failed?: true
		either not header-at [
			print "*** Error: Zep header not found!"
		][
			; The values of the text, header included, without running anything.
			set/any 'code try-do [transcode header-at]
			either error? :code [print :code] [
				either all [
					block? :code
					find/case code 'Zep
					block? select/case code 'Zep
				][
					failed?: false
					if value? 'expand-directives [expand-directives code]
					code: skip find/case code 'Zep 2
					either catch? [
						set/any 'value try-do code
						if error? :value [print :value]
					][
						; An error that nothing catches ends the process as
						; any uncaught error does, reported and with status -2.
						if 'halt-request = catch/name code 'console [print "(halted)"]
					]
				][
					print [
						"*** Error:"
						either find/case script "Zep/System" [
							"contains Zep/System code which requires compilation!"
						] ["not a Zep program!"]
					]
				]
			]
		]
		if catch? [run/no-banner]
		; A script that could not be started is a failure, not a success.
		if failed? [quit-return -2]
	]
]

list-dir: function [
	"Displays a list of files and directories from given folder or current one"
	dir [any-type!] "Folder to list"
	/col "Forces the display in a given number of columns"
		n [integer!] "Number of columns"
][
	if unset? :dir [dir: %.]
	unless find [file! word! path!] type?/word :dir [
		do make error! [type: 'script id: 'expect-arg arg1: 'list-dir arg2: type? :dir arg3: 'dir]
	]
	; At least one column: no columns would divide by zero.
	if all [col n < 1] [cause-error 'script 'invalid-arg [n]]
	list: read normalize-dir dir
	limit: system/console/size/x - 13
	either col [max-sz: limit / n - n] [
		; Whole names a row: the division of integers may give a float.
		n: to-integer max 1 limit / 22
		max-sz: 22 - n
	]
	max-sz: to-integer max-sz
	count: 0
	foreach name list [
		name: form name
		if max-sz <= length? name [name: append copy/part name max 0 max-sz - 4 "..."]
		prin #"^-"
		prin pad name max-sz
		prin " "
		count: count + 1
		if zero? remainder count n [prin #"^/"]
	]
	unless zero? remainder count n [prin #"^/"]
	()
]

ls: func [
	"Display a directory listing, for the current dir if none is given"
	'dir [any-type!] "Folder to list"
][
	list-dir :dir
]

ll: func [
	"Display a single column directory listing, for the current dir if none is given"
	'dir [any-type!] "Folder to list"
][
	list-dir/col :dir 1
]

pwd: func [
	"Displays the active directory path (Print Working Dir)"
][
	print mold system/options/path
]

halt: func [
	"Stops evaluation and returns to the input prompt"
][
	throw/name 'halt-request 'console
]

cd: function [
	"Changes the active directory path"
	:dir [file! word! path!] "New active directory of relative path to the new one"
][
	change-dir :dir
]

expand: func [
	"Preprocess the argument block and display the output (console only)"
	blk [block!] "Block to expand"
][
	probe expand-directives/clean blk
]

dir: :ls
q: :quit

cli-console-ctx: context [
	settings: context [
		cfg-dir: none
		cfg-path: none
		cfg: none

		apply-cfg: func [] [system/console/history: cfg/history]

		save-cfg: function [] [
			; Written to a temporary file renamed over the old one, so that
			; a failed or interrupted write never leaves half a file.
			unless exists? cfg-dir [make-dir/deep cfg-dir]
			; A file that is there but cannot be read back as a configuration
			; (no permission, bytes that are not UTF-8, not a configuration)
			; is left as it is: its history was not loaded, so replacing it
			; would lose it.
			if exists? cfg-path [
				old: try [transcode read cfg-path]
				if error? old [do old]
				unless all [pos: find/case old 'Zep  block? pick pos 2] [
					do make error! [type: 'access id: 'cannot-open arg1: cfg-path]
				]
			]
			history: cfg/history
			if 100 < length? history [clear skip history 100]
			text: copy {Zep [^/^-Purpose: "Zep Console Configuration File"^/]^/^/}
			; One line per setting: each set-word starts a line. Values that
			; follow no set-word stay on the line before, as they are.
			line: make block! 4
			foreach value cfg [
				if all [set-word? :value  not empty? line] [
					append append text mold/only line #"^/"
					clear line
				]
				append/only line :value
			]
			unless empty? line [append append text mold/only line #"^/"]
			temp: append copy cfg-path rejoin [".tmp-" checksum form now/precise 'crc32]
			unless attempt [write temp text  rename temp cfg-path  true] [
				attempt [delete temp]
				do make error! [type: 'access id: 'cannot-open arg1: cfg-path]
			]
		]

		load-cfg: function [] [
			self/cfg-dir: append copy system/options/cache %Zep-Console/
			attempt [unless exists? cfg-dir [make-dir/deep cfg-dir]]
			self/cfg-path: append copy cfg-dir %console-cfg.zep
			; The file is data: it is read with the lexer and never run.
			self/cfg: any [
				attempt [
					if exists? cfg-path [
						loaded: transcode read cfg-path
						if all [pos: find/case loaded 'Zep  block? pick pos 2] [
							copy skip pos 2
						]
					]
				]
				make block! 4
			]
			; A setting of the wrong type is dropped for its default.
			unless integer? select cfg 'buffer-lines [
				while [pos: find cfg 'buffer-lines] [remove/part pos 2]
				append cfg [buffer-lines: 10000]
			]
			history: select cfg 'history
			either block? :history [
				remove-each entry history [not string? :entry]
			][
				while [pos: find cfg 'history] [remove/part pos 2]
				append cfg reduce [to set-word! 'history make block! 200]
			]
			apply-cfg
		]
	]

	launch: does [
		settings/load-cfg
		system/console/init "Zep Console"
		system/console/launch
	]
]

_save-cfg: does [cli-console-ctx/settings/save-cfg]
