Zep [
	Title: "Event dispatch and focus"
	Purpose: {
		The language side of events: the backend hands every event to
		system/view/awake, which runs the global handlers, the capture
		pass, the face's actor and the bubbling to its parents, and closes
		windows on close events. Around it: the event loop's entry points,
		safe evaluation of actor code, the registry of global handlers with
		the eight defaults, and keyboard focus.
	}
]

context [
	; Whether an answer is one of the given words (an answer may be unset).
	answer?: func [value [any-type!] words [block!]][
		to logic! all [word? :value find words value]
	]

	; Whether the flags (a word or a block of words) hold the flag.
	has-flag?: func [flags flag [word!]][
		to logic! any [
			all [word? :flags flags = flag]
			all [block? :flags find flags flag]
		]
	]

	; Faces a console drawn with faces keeps for itself are left alone by
	; the tab and debug handlers (no such console exists here, but a
	; script may define one).
	console-face?: func [face [object!]][
		to logic! all [
			value? 'gui-console-ctx
			block? select gui-console-ctx 'owned-faces
			find/same gui-console-ctx/owned-faces face
		]
	]

	focusable?: func [face][
		to logic! all [
			object? :face
			face/visible?
			face/enabled?
			has-flag? face/flags 'focusable
		]
	]

	; Whether the faces of a face's pane can be seen: those of a hidden
	; panel take no focus (keys would go to a field no one sees).
	visible-pane?: func [face][
		to logic! all [object? :face face/visible?]
	]

	; The face's enclosing window, or none.
	window-of: func [face][
		while [all [object? :face face/type <> 'window]] [face: face/parent]
		if object? :face [face]
	]

	; Set once a search over a window's pane has started over; a second
	; start-over ends the search (a window without focusable faces would
	; otherwise be searched for ever).
	wrapped?: false

	search: func [faces [block!] back? [logic!] /local pos face pane first-face container parent][
		pos: faces
		either back? [
			while [not head? pos][
				pos: back pos
				face: first pos
				if all [visible-pane? :face block? pane: get-face-pane face not empty? pane][
					return search tail pane true
				]
				if focusable? :face [return face]
			]
		][
			while [not tail? pos][
				face: first pos
				if focusable? :face [return face]
				if all [visible-pane? :face block? pane: get-face-pane face not empty? pane][
					return search pane false
				]
				pos: next pos
			]
		]
		; The block is exhausted: climb to the face that holds it.
		unless all [object? first-face: first head faces object? container: first-face/parent][
			return none
		]
		if container/type = 'window [
			if any [head? faces wrapped?] [return first-face]
			wrapped?: true
			return either back? [search tail faces true] [search head faces false]
		]
		if all [object? container/parent container/parent/type = 'tab-panel][
			container: container/parent
			if back? [return container]
		]
		unless all [
			object? parent: container/parent
			block? parent/pane
			pos: find/same parent/pane container
		][
			return none
		]
		either back? [search pos true] [search next pos false]
	]

	set 'get-focusable func [
		"Returns the next face that can take the focus, searching from a position of a pane"
		faces [block!] "A pane at the position to search from"
		/back "Searches backward, from the face before the position"
	][
		wrapped?: false
		search faces to logic! back
	]

	set 'set-focus func [
		"Gives the focus to a face"
		face [object!]
		/after "To the next face after this one that can take it"
		/before "To the previous face before this one that can take it"
		/local pos target window
	][
		if any [after before][
			unless all [
				object? face/parent
				block? face/parent/pane
				pos: find/same face/parent/pane face
			][
				exit
			]
			target: either after [get-focusable next pos] [get-focusable/back pos]
			if object? target [set-focus target]
			exit
		]
		either face/type = 'window [
			unless face/visible? [
				face/visible?: true
				unless system/view/auto-sync? [show face]
			]
			send face 'restore
		][
			if window: window-of face/parent [window/selected: face]
		]
		exit
	]

	set 'do-safe func [
		"Evaluates code; prints the errors it raises and keeps them from going further"
		code [block!]
		/local value ran? caught
	][
		ran?: false
		set/any 'caught try/all [
			catch/name [set/any 'value do code ran?: true] 'console
		]
		if ran? [return :value]
		case [
			error? :caught [
				print form caught
			]
			'halt-request = :caught [stop-events]
		]
		exit
	]

	set 'do-actor func [
		"Calls the face's actor for an event type; no value when it has none"
		face [object!]
		event [event! none!]
		type [word!]
		/local actors name actor
	][
		unless all [
			object? actors: face/actors
			name: select system/view/evt-names type
			in actors name
			actor: select actors name
		][
			exit
		]
		if debug-info? face [print ["calling actor:" name]]
		do-safe [actor face event]
	]

	set 'do-no-sync func [
		"Evaluates code with the automatic syncing of faces off"
		code [block!]
		/local saved result
	][
		saved: system/view/auto-sync?
		system/view/auto-sync?: false
		set/any 'result try/all [do code]
		system/view/auto-sync?: saved
		if error? :result [do result]
		:result
	]

	set 'do-events func [
		"Runs the event loop of the top window"
		/no-wait "Runs one pass and returns"
		/local screen window
	][
		foreach screen any [system/view/screens []][
			if all [
				object? :screen
				block? screen/pane
				object? window: last screen/pane
				block? window/state
			][
				unless true = window/state/4 [window/state/4: not no-wait]
				return system/view/platform/do-event-loop to logic! no-wait
			]
		]
		exit
	]

	set 'stop-events func [
		"Ends the innermost running event loop"
	][
		system/view/platform/exit-event-loop
		exit
	]

	set 'insert-event-func func [
		"Adds a global event handler; NONE when the name or function is there already"
		name [word!]
		fun [block! function!] "A function of FACE and EVENT, or the body of one"
		/local handlers pos
	][
		if block? :fun [fun: function [face event] fun]
		handlers: system/view/handlers
		pos: handlers
		while [not tail? pos][
			if any [name = first pos same? :fun second pos] [return none]
			pos: skip pos 2
		]
		insert handlers reduce [name :fun]
		:fun
	]

	set 'remove-event-func func [
		"Removes a global event handler, given its name or its function"
		id [word! function!]
		/local pos
	][
		pos: system/view/handlers
		while [not tail? pos][
			if either word? :id [id = first pos] [same? :id second pos] [
				remove/part pos 2
				exit
			]
			pos: skip pos 2
		]
		unless word? :id [cause-error 'script 'invalid-arg [:id]]
		exit
	]

	set-quiet in system/view 'capture-events func [
		"Runs the on-detect actors from the outermost ancestor down to the face"
		face [object!]
		event [event!]
		/local result
	][
		if object? face/parent [
			set/any 'result system/view/capture-events face/parent event
			if answer? :result [stop done] [return result]
		]
		if system/view/capturing? [
			set/any 'result do-actor face event 'detect
			if answer? :result [stop done] [return result]
		]
		none
	]

	set-quiet in system/view 'awake func [
		"Dispatches an event to the global handlers, the capture pass and the actors"
		event [event!]
		/with "Bubbles the event to this face's actor (no handlers, no capture)"
			face [object!]
		/local result name handler slot screen pos
	][
		unless with [
			unless object? face: event/face [exit]
			foreach [name handler] system/view/handlers [
				set/any 'result do-safe [handler face event]
				case [
					event? :result [event: result]
					any [none? :result false = :result] []
					true [return :result]
				]
			]
			set/any 'result system/view/capture-events face event
			if answer? :result [stop done] [return result]
		]
		set/any 'result do-actor face event event/type
		if all [object? face/parent not answer? :result [done continue]][
			if 'stop = system/view/awake/with event face/parent [result: 'stop]
		]
		if all [event/type = 'close not answer? :result [continue]][
			slot: either block? face/state [pick face/state 4] [none]
			result: case [true = slot ['stop] false = slot ['done] true [none]]
			foreach screen any [system/view/screens []][
				if all [object? :screen block? screen/pane pos: find/same screen/pane face][
					remove pos
					break
				]
			]
		]
		:result
	]

	set-quiet in system/view 'on-change* func [word old new /local screen window][
		if all [word = 'GPU? :old <> :new][
			system/view/platform/toggle-GPU
			; Remaking every window's widgets puts the change into effect.
			foreach screen any [system/view/screens []][
				foreach window any [screen/pane []][
					if block? window/pane [window/pane: copy window/pane]
				]
			]
			if value? 'gui-console-ctx [gui-console-ctx/set-dark-mode]
		]
	]

	; The drag of a face, kept in its fourth state entry as [start bounds].
	drag-record: func [face][
		all [block? face/state block? pick face/state 4 pick face/state 4]
	]

	end-drag: func [face event /local flags][
		do-actor face event 'drop
		if block? face/state [face/state/4: false]
		flags: face/flags
		either all [block? flags find flags 'all-over] [
			remove find flags 'all-over
		][
			face/flags: none
		]
	]

	; Clamps a point to the bounds (an object or block with min and max).
	clamp: func [point bounds /local low high][
		low: select bounds 'min
		high: select bounds 'max
		if find planar! type? :low [point: max point low]
		if find planar! type? :high [point: min point high]
		point
	]

	button-held?: func [drag-on [word!] event /local flags][
		flags: event/flags
		to logic! any [
			not find [down mid-down] drag-on
			find flags drag-on
			all [drag-on = 'mid-down find flags 'down]
		]
	]

	dragging: func [face event /local drag-on type record flags bounds answer offset][
		unless all [
			block? face/options
			word? drag-on: select face/options 'drag-on
		][
			return none
		]
		type: event/type
		record: drag-record face
		case [
			type = drag-on [
				flags: face/flags
				case [
					block? flags [append flags 'all-over]
					word? flags [face/flags: reduce [flags 'all-over]]
					true [face/flags: 'all-over]
				]
				set/any 'answer do-actor face event 'drag-start
				bounds: either all [
					object? :answer
					[min max] = words-of answer
					find planar! type? answer/min
					find planar! type? answer/max
				][
					answer
				][
					select face/options 'bounds
				]
				if block? face/state [face/state/4: reduce [event/offset bounds]]
				unless system/view/auto-sync? [show face]
			]
			not record [none]
			type = 'over [
				if event/away? [return none]
				unless button-held? drag-on event [
					end-drag face event
					return none
				]
				offset: any [face/offset 0x0]
				offset: offset + event/offset - record/1
				if offset <> face/offset [
					if any [object? record/2 block? record/2] [offset: clamp offset record/2]
					if offset <> face/offset [
						face/offset: offset
						set/any 'answer do-actor face event 'drag
						if object? face/parent [show face/parent]
						return :answer
					]
				]
			]
			drag-on = select [up down mid-up mid-down alt-up alt-down aux-up aux-down] type [
				end-drag face event
			]
		]
		none
	]

	tab: func [face event /local back? start pane target][
		unless all [event/type = 'key-down event/key = #"^-"] [return event]
		if console-face? face [return event]
		if all [
			face/type = 'area
			any [not has-flag? face/flags 'focusable find event/flags 'control]
		][
			return event
		]
		back?: to logic! find event/flags 'shift
		start: either face/type = 'window [face/pane] [
			all [object? face/parent block? face/parent/pane find/same face/parent/pane face]
		]
		unless block? start [return event]
		target: all [block? face/options select face/options either back? ['prev] ['next]]
		if word? :target [target: get/any target]
		unless object? :target [
			target: case [
				back? [get-focusable/back start]
				all [block? pane: face/pane not empty? pane] [get-focusable pane]
				true [get-focusable next start]
			]
		]
		if all [object? :target not same? target face] [set-focus target]
		'stop
	]

	esc: func [face event][
		either all [event/type = 'key event/key = #"^["] [
			unview/all
			'stop
		][
			none
		]
	]

	insert-event-func 'dragging :dragging
	insert-event-func 'debug [
		if all [system/view/debug? not console-face? face][
			print [
				"face> type:" face/type
				"event> type:" event/type
				"offset:" event/offset
				"key:" mold event/key
				"flags:" mold event/flags
			]
		]
		none
	]
	insert-event-func 'enter [
		if all [event/type = 'key find [#"^M" #"^/"] event/key][
			switch face/type [
				field drop-down [event/type: 'enter]
				button [event/type: 'click]
			]
		]
		event
	]
	insert-event-func 'radio [
		if all [event/type = 'click face/type = 'radio][
			if all [object? face/parent block? face/parent/pane][
				foreach other face/parent/pane [
					if all [object? :other other/type = 'radio other/data][
						other/data: off
						show other
					]
				]
			]
			face/data: on
			show face
			event/type: 'change
		]
		event
	]
	insert-event-func 'reactors [
		type: event/type
		if find [change enter unfocus] type [
			facet: case [
				find [scroller slider check radio tab-panel toggle] face/type ['data]
				find [field area drop-down] face/type ['text]
				find [text-list drop-list] face/type ['selected]
			]
			if facet [system/reactivity/check/only face facet]
		]
		switch type [
			focus [
				; Backend events carry no window: the face's own is meant.
				window: either object? event/window [event/window] [
					window: face
					while [all [object? :window window/type <> 'window]] [window: window/parent]
					window
				]
				if object? :window [system/reactivity/check/only window 'selected]
			]
			move moving [if face/type = 'window [system/reactivity/check/only face 'offset]]
			resize resizing [if face/type = 'window [system/reactivity/check/only face 'size]]
			select [if find [field area] face/type [system/reactivity/check/only face 'selected]]
		]
		none
	]
	insert-event-func 'field-sync [
		if all [event/type = 'change face/type = 'field][
			text: face/text
			value: none
			set-quiet in face 'data either all [
				string? :text
				not empty? text
				not error? value: try [load text]
			][
				:value
			][
				all [block? face/options select face/options 'default]
			]
			system/reactivity/check/only face 'data
		]
		none
	]
	insert-event-func 'tab :tab
	insert-event-func 'esc :esc
]
