Zep [
	Title: "Reactivity"
	Purpose: {
		Reactions: code that depends on fields of reactor objects and runs
		again when one of those fields changes. Relations are found by
		scanning a reaction for paths such as obj/field and kept in one
		global list of records (source, field, reaction, target). A change
		made while a reaction runs does not run further reactions
		recursively: it queues them, and the outermost change drains the
		queue, the most recently queued first, each reaction at most once
		while its record is in the queue.
	}
]

system/reactivity/relations: make block! 1000
system/reactivity/queue: make block! 100
system/reactivity/types!: union series! make typeset! [object! bitset!]
system/reactivity/not-safe!: union any-function! make typeset! [unset! error!]

; Bound to system/reactivity: the engine's own functions are its fields, and
; the global functions set below read its fields (relations, queue, debug?)
; directly. The engine's two hot steps are natives held, with eval/safe's
; reporter, by a helper object of their own (bound first), so they add no
; global word.
do bind bind [
	add-relation: func [
		obj [object!]
		word
		reaction [block! function!]
		targets [set-word! block! object! none!]
		/local record
	][
		record: reduce [obj :word :reaction :targets]
		unless find/same/skip relations record 4 [append relations record]
	]

	identify-sources: func [
		path [any-path!]
		reaction [block! function!]
		ctx
		return: [logic!]
		/local value found count i
	][
		unless word? pick path 1 [return false]
		found: false
		count: length? path
		repeat i count [
			if all [i < count not word? pick path i + 1] [return false]
			set/any 'value try [get/any to path! copy/part path i]
			if find not-safe! type? get/any 'value [return false]
			if all [i < count object? :value reflect value 'events?] [
				add-relation value pick path i + 1 :reaction ctx
				found: true
			]
		]
		found
	]

	eval: func [code [block!] /safe /local result][
		either safe [eval-safe code 'report-failure] [do code]
	]

	eval-reaction: func [
		reactor [object!]
		reaction [block! function!]
		target
		/mark
	][
		if mark [append queue reduce [reactor :reaction :target true]]
		either set-word? :target [
			set/any target eval/safe :reaction
		][
			eval/safe either block? :reaction [reaction] [target]
		]
	]

	pending?: func [reactor [object!] reaction [block! function!] /local q][
		q: queue
		while [q: find/same/skip q reactor 4] [
			if same? pick q 2 :reaction [return true]
			q: skip q 4
		]
		false
	]

	; check finds, queues and runs a change's reactions through
	; run-reactions, each reaction through eval-reaction. With the queue
	; empty (the change does not come from a running reaction) it queues
	; the first one, marked done, which runs at once; the queue is then
	; drained from its end, last in first out, which also settles the
	; record that ran last: cleared when it queued nothing, else marked
	; done. A record stays in the queue until everything queued after it
	; has run, which keeps it from being queued again. With a reaction
	; running, every reaction not yet queued is queued. The queue is
	; emptied also when an error leaves, so that later changes are not
	; taken for changes made by a reaction that is still running;
	; run-reactions empties it and raises the error again.
	check: func [
		reactor [object!]
		/only field [word! set-word!]
	][
		run-reactions reactor field [eval-reaction eval report-failure relations queue]
	]

	set 'reactor! make object! [
		on-change*: func [word old new][
			if debug? [
				print "-- on-change event --"
				print [rejoin [#"^-" "word :"] word]
				print [rejoin [#"^-" "old  :"] type? :old]
				print [rejoin [#"^-" "new  :"] type? :new]
			]
			check/only self word
		]
	]

	set 'deep-reactor! make object! [
		on-change*: func [word old new][
			if debug? [
				print "-- on-change event --"
				print [rejoin [#"^-" "word :"] word]
				print [rejoin [#"^-" "old  :"] type? :old]
				print [rejoin [#"^-" "new  :"] type? :new]
			]
			unless all [block? :old block? :new same? head :old head :new] [
				if find types! type? :old [modify old 'owned none]
				if find types! type? :new [modify new 'owned reduce [self word]]
			]
			check/only self word
		]
		; Each edit is reported before and after it is made; the reactions
		; run once, on the report that follows the edit (a case change is
		; reported only after it).
		on-deep-change*: func [owner word target action new index part][
			unless find [
				insert append change clear remove take poke put move random reverse sort swap trim
			] action [
				check/only owner word
			]
		]
	]

	set 'reactor func [spec [block!]] [make reactor! spec]
	set 'deep-reactor func [spec [block!]] [make deep-reactor! spec]

	set 'react func [
		"Defines a new reactive relation between two or more objects"
		reaction [block! function!] "Reactive relation"
		/link "Link objects together using a reactive relation"
		objects [block!] "Objects to link together"
		/unlink "Removes an existing reactive relation"
		src [word! object! block!] "'all word, or a reactor or a list of reactors"
		/later "Run the reaction on next change instead of now"
		/with "Specifies an optional face object (internal use)"
		ctx [object! set-word! none!] "Optional context for VID faces or target set-word"
		return: [block! function! none!] "The reactive relation or NONE if no relation was processed"
		/local found args item rule obj pos
	][
		found: false
		case [
			link [
				unless function? :reaction [cause-error 'script 'react-bad-func []]
				args: make block! 4
				parse spec-of :reaction [
					any [[refinement! | set-word!] to end | set item any-word! (append args item) | skip]
				]
				if 2 > length? args [cause-error 'script 'react-not-enough []]
				objects: reduce objects
				if (length? objects) <> length? args [cause-error 'script 'react-no-match []]
				foreach obj objects [
					unless object? :obj [cause-error 'script 'react-bad-obj []]
				]
				insert objects :reaction
				rule: [any [
					ahead [set item [path! | lit-path! | get-path!]] (
						if all [
							word? pick item 1
							word? pick item 2
							pos: find args pick item 1
							reflect obj: pick next objects index? pos 'events?
						][
							add-relation obj pick item 2 :reaction objects
							found: true
						]
					) into rule
					| set-path! | ahead [block! | paren!] into rule | skip
				]]
				parse body-of :reaction rule
				if all [found not later] [do objects]
			]
			unlink [
				if block? src [src: reduce src]
				pos: head relations
				while [not tail? pos] [
					either all [
						same? pick pos 3 :reaction
						any [
							src = 'all
							same? src pick pos 1
							all [block? src find/same src pick pos 1]
						]
					][
						remove/part pos 4
						found: true
					][
						pos: skip pos 4
					]
				]
			]
			block? :reaction [
				rule: [any [
					ahead [set item [path! | lit-path! | get-path!]] (
						if identify-sources item reaction ctx [found: true]
					) into rule
					| set-path! | ahead [block! | paren!] into rule | skip
				]]
				parse reaction rule
				if all [found not later] [eval reaction]
			]
		]
		either found [:reaction] [none]
	]

	set 'relate func [
		"Defines a reactive relation whose result is assigned to a word"
		'field [set-word!] "Set-word which will get set to the result of the reaction"
		reaction [block!] "Reactive relation"
		/local obj own? item rule result
	][
		; The fields of the set-word's object are sources, but not those of
		; the global context (it has no change handlers, so such a relation
		; could never fire) or of a function's context.
		obj: context? field
		own?: all [object? :obj not same? obj system/words]
		rule: [any [
			set item word! (
				if all [own? in obj item] [add-relation obj item reaction field]
			)
			| ahead [set item [path! | lit-path! | get-path!]] (
				if all [own? word? pick item 1 in obj pick item 1] [
					add-relation obj pick item 1 reaction field
				]
			) into rule
			| set-path! | ahead [block! | paren!] into rule | skip
		]]
		parse reaction rule
		react/later/with reaction field
		set/any 'result either block? pick reaction 1 [do pick reaction 1] [eval reaction]
		set/any field get/any 'result
	]

	set 'react? func [
		"Returns a reactive relation if an object's field is a reactive source"
		reactor [object!] "Object to check"
		field [word!] "Field to check"
		/target "Check if it's a target of an `is` reaction instead of a source"
		return: [block! function! word! none!] "Returns reaction, type or NONE"
		/local pos
	][
		pos: relations
		either target [
			while [not tail? pos] [
				if all [
					set-word? pick pos 4
					field = pick pos 4
					same? reactor context? pick pos 4
				][
					return pick pos 3
				]
				pos: skip pos 4
			]
		][
			while [pos: find/same/skip pos reactor 4] [
				if field = pick pos 2 [return pick pos 3]
				pos: skip pos 4
			]
		]
		none
	]

	set 'no-react func [
		"Evaluates a block with all previously defined reactions disabled"
		body [block!] "Code block to evaluate"
		/local result
	][
		relations: tail relations
		set/any 'result eval/safe body
		relations: head relations
		get/any 'result
	]

	set 'stop-reactor func [face [object!] /deep /local pos target item][
		if debug? [print ["-- reactivity: stopping, face:" select face 'type "/deep:" deep]]
		pos: head relations
		while [not tail? pos] [
			target: pick pos 4
			if all [block? :target find/same target face] [
				while [find/same target face] [remove find/same target face]
			]
			either any [
				same? face pick pos 1
				all [block? :target empty? target]
			][
				remove/part pos 4
			][
				pos: skip pos 4
			]
		]
		if all [deep block? select face 'pane] [
			foreach item face/pane [if object? :item [stop-reactor/deep item]]
		]
	]

	set 'clear-reactions func ["Removes all reactive relations"][
		if debug? [print "-- reactivity: clear all"]
		clear head relations
	]

	set 'dump-reactions func [
		"Outputs all the current reactive relations for debugging purpose"
		/local width limit count source field reaction target text
	][
		width: attempt [system/console/size/x]
		; A console not yet sized (0x0 before it starts) counts as 72 wide.
		limit: -10 + either all [integer? width width > 0] [width] [72]
		count: 0
		foreach [source field reaction target] relations [
			count: count + 1
			print rejoin [count ":---"]
			text: mold exclude words-of source [on-change* on-deep-change*]
			print rejoin ["  Source: object " copy/part text limit - 5]
			print rejoin ["   Field: " form :field]
			print rejoin ["  Action: " copy/part mold/flat :reaction limit]
			case [
				block? :target [
					text: copy/part mold/flat next target limit
					print rejoin ["    Args: " replace/all text "make object!" "object"]
				]
				set-word? :target [print rejoin ["  Target: " form :target]]
			]
		]
		if zero? count [print "-- no reactions --"]
		exit
	]

	set 'is func [][
		cause-error 'internal 'deprecated ["IS" "RELATE word: [reaction]"]
	]
]  make object! [
	run-reactions: make native! [[
		"Runs a change's reactions and drains the queue through eval-reaction"
		reactor [object!]
		field [word! set-word! none!]
		runner [block!] "The words eval-reaction, eval, eval/safe's reporter, relations and queue"
	] 108]
	; eval/safe's step: the block evaluated as try/all evaluates it, an
	; error printed through report-failure and none the result.
	eval-safe: make native! [[
		"Evaluates a block as try/all does; an error goes to the reporter and the result is none"
		code [block!]
		reporter [word!]
	] 109]
	report-failure: func [failure code] [
		print :failure
		print ["*** Near:" copy/part mold/flat code 80]
	]
] system/reactivity
