Zep [
	Title: "System object handlers"
	Purpose: {
		The handlers that give fields of the system object their effect:
		system/options (the active directory, the float printing switches),
		system/state/callbacks, system/locale/currencies, the lexer
		callbacks of system/lexer and the ZEPBIN codec's encode. Also the
		memory report printer of STATS/SHOW and TRANSCODE-TRACE. Builds
		system/options and system/lexer when the system object does not
		have them yet, and fills the options that start-up sets.
	}
]

unless object? system/options [
	system/options: make object! [
		boot: home: path: script: cache: thru-cache: args: do-arg: debug: secure: none
		quiet: false
		binary-base: 16
		decimal-digits: 15
		money-digits: 2
		module-paths: make block! 1
		file-types: none
		float: make object! [
			pretty?: true
			full?: false
			on-change*: func [word old new] []
		]
		on-change*: func [word old new] []
		on-deep-change*: func [owner word target action new index part] []
	]
]

; Assigning path moves the process's current directory; it takes only a
; file!. A directory that cannot be entered keeps the old path.
set-quiet in system/options 'on-change* func [word old new /local result] [
	if word = 'path [
		unless file? :new [
			set-quiet word :old
			do make error! [type: 'script id: 'invalid-type arg1: type? :new]
		]
		if any [
			error? set/any 'result try [set-current-dir new]
			false == :result
		][
			set-quiet word :old
			if error? :result [do :result]
			do make error! [type: 'access id: 'cannot-open arg1: new]
		]
		; In-place changes of the new path reach on-deep-change*.
		modify new 'owned reduce [system/options 'path]
	]
]

; An in-place change of the path moves the current directory once the
; change is made, to the whole path.
set-quiet in system/options 'on-deep-change* func [
	owner word target action new index part
][
	if all [
		word = 'path
		find [inserted appended changed poked put-ed moved randomized reversed sorted swaped trimmed] action
		file? get in owner word
	][
		set-current-dir get in owner word
	]
]

set-quiet in system/options/float 'on-change* func [word old new] compose [
	(:float-switch) word :new
]
unset 'float-switch

; Keeps BITS in step with the six flags: the field at position n is bit
; n - 1. Assigning BITS itself changes no bit.
set-quiet in system/state/callbacks 'on-change* func [word old new /local bit] bind [
	if integer! <> type? :bits [set-quiet 'bits 0]
	if 6 >= index? word [
		bit: shift-left 1 (index? word) - 1
		set-quiet 'bits either :new [bits or bit] [bits and complement bit]
	]
] system/state/callbacks

; The currency list only grows, by appending new three-letter words, which
; are stored upper-cased; everything else is refused.
set-quiet in system/locale/currencies 'on-change* func [word old new] [
	set-quiet word :old
	do make error! [type: 'script id: 'protected]
]

set-quiet in system/locale/currencies 'on-deep-change* func [
	owner word target action new index part
] bind [
	if any [
		word <> 'list
		not find [append appended] action
		word! <> type? :new
		all [
			action = 'append
			any [find list new 255 < length? list]
		]
		3 <> length? form :new
	][
		do make error! [type: 'script id: 'protected]
	]
	if action = 'appended [
		set-slot-quiet back tail list to word! uppercase form pick back tail list 1
	]
] system/locale/currencies

unless object? system/lexer [
	system/lexer: make object! [
		pre-load: none
		err-pos: none
		exit-states: none
		trapper: none
		tracer: none
	]
]

; Error events only: records where the text stopped being valid.
set-quiet in system/lexer 'trapper func [
	event [word!]
	input [string! binary!]
	type [datatype! word! none!]
	line [integer!]
	token
][
	[error]
	system/lexer/err-pos: index? input
	true
]

; Prints a line for every lexer event; goes on past an error.
set-quiet in system/lexer 'tracer func [
	event [word!]
	input [string! binary!]
	type [datatype! word! none!]
	line [integer!]
	token
][
	print [
		pad uppercase form event 8
		pad mold type 12
		pad copy/part mold :token 12 12
		pad line 4
		copy/part mold input 16
	]
	either event = 'error [
		input: next input
		false
	] [true]
]

if all [
	map? system/codecs
	object? select system/codecs 'zepbin
	in select system/codecs 'zepbin 'encode
][
	set-quiet in select system/codecs 'zepbin 'encode func [
		data [any-type!]
		where [any-type!]
	] bind [encode* :data compact?] select system/codecs 'zepbin
]

show-memory-stats: func [
	data [block!]
	/local total used count name unit frames f u t frame size
][
	foreach [name unit frames] reduce [
		"Nodes" "nodes" pick data 1
		"Series" "bytes" pick data 2
	][
		print [#"^/" "[" pad copy name 6 "] -- Free ----- Used ----- Total --"]
		used: total: count: 0
		either tail? frames [
			print [pad/left copy "-" 16 pad/left copy "-" 11 pad/left copy "-" 12]
		][
			; One block of free, used and total per frame; a flat block of
			; such triples is read the same way.
			if integer? pick frames 1 [
				frames: collect [foreach [f u t] frames [keep/only reduce [f u t]]]
			]
			foreach frame frames [
				count: count + 1
				prin ["  " pad rejoin [count ":"] 4]
				print [
					pad/left pick frame 1 11
					pad/left pick frame 2 11
					pad/left pick frame 3 12
				]
				used: used + pick frame 2
				total: total + pick frame 3
			]
		]
		print "  --"
		print ["  Used     : " used unit]
		print ["  Allocated: " total unit]
	]
	print [#"^/" "[ Big    ]"]
	total: count: 0
	foreach size pick data 3 [
		count: count + 1
		print ["  " pad rejoin [count ":"] 4 pad/left size 11]
		total: total + size
	]
	print "  --"
	print ["  Allocated: " total "bytes"]
	print "--"
	print ["Total allocated from OS (virtual):" pad/left pick data 4 9]
	print ["Total allocated on heap (malloc):" pad/left pick data 5 9]
	print ""
]

transcode-trace: func [
	"Shortcut function for transcoding while tracing all lexer events"
	src [binary! string!]
][
	transcode/trace src :system/lexer/tracer
]
