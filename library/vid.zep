Zep [
	Title: "VID layout engine and GUI rules"
	Purpose: {
		The layout dialect's object system/view/VID: the style table,
		the placement helpers and the GUI rules that post-process every
		window. The option parser of a face is in vid-options.zep, which
		fills the remaining fields of the object; layout, which reads a
		VID block and places its faces in cells, is in vid-layout.zep.
	}
]

system/view/VID: make object! [
	; The declared entries; extras below puts the cell-sized ones over
	; them when the file loads.
	styles: make map! [
		window:    [default-actor: on-down template: [type: 'window size: 100x100]]
		base:      [default-actor: on-down template: [type: 'base size: 80x80 color: 128.128.128]]
		button:    [default-actor: on-click template: [type: 'button size: 60x23 flags: 'focusable]]
		text:      [default-actor: on-down template: [type: 'text size: 80x23]]
		field:     [default-actor: on-enter template: [type: 'field size: 80x23 flags: 'focusable]]
		area:      [default-actor: on-change template: [type: 'area size: 150x150 flags: 'focusable]]
		rich-text: [default-actor: on-change template: [
			type: 'rich-text size: 150x150 color: 255.255.255 tabs: none line-spacing: 'default handles: none
		]]
		toggle:    [default-actor: on-change template: [type: 'toggle size: 60x23 flags: 'focusable]]
		check:     [default-actor: on-change template: [type: 'check size: 80x23 flags: 'focusable]]
		radio:     [default-actor: on-change template: [type: 'radio size: 80x23 flags: 'focusable]]
		progress:  [default-actor: on-change template: [type: 'progress size: 150x16]]
		slider:    [default-actor: on-change template: [type: 'slider size: 150x23 data: 0.0% flags: 'focusable]]
		scroller:  [default-actor: on-change template: [type: 'scroller size: 150x20 data: 0.0 steps: 0.1]]
		camera:    [default-actor: on-down template: [type: 'camera size: 250x250 ratio: 0.0]]
		calendar:  [default-actor: on-change template: [type: 'calendar size: 139x148 flags: 'focusable]]
		text-list: [default-actor: on-change template: [type: 'text-list size: 100x140 flags: 'focusable]]
		drop-list: [default-actor: on-change template: [type: 'drop-list size: 100x23 flags: 'focusable]]
		drop-down: [default-actor: on-enter template: [type: 'drop-down size: 100x23 flags: 'focusable]]
		panel:     [default-actor: on-down template: [type: 'panel size: 200x200]]
		group-box: [default-actor: on-down template: [type: 'group-box size: 50x50]]
		tab-panel: [default-actor: on-select template: [type: 'tab-panel size: 50x50 flags: 'focusable]]
		h1:        [default-actor: on-down template: [type: 'text size: 80x24 font: make font! [size: 32]]]
		h2:        [default-actor: on-down template: [type: 'text size: 80x24 font: make font! [size: 26]]]
		h3:        [default-actor: on-down template: [type: 'text size: 80x24 font: make font! [size: 22]]]
		h4:        [default-actor: on-down template: [type: 'text size: 80x24 font: make font! [size: 17]]]
		h5:        [default-actor: on-down template: [type: 'text size: 80x24 font: make font! [size: 13]]]
		box:       [default-actor: on-down template: [type: 'base size: 80x80 color: none]]
		image:     [
			default-actor: on-down
			template: [type: 'base size: 100x100 color: white]
			init: [unless image [image: make image! size]]
		]
	]

	; Every style sized in cells, and the origin and spacing of a layout.
	extras: make map! [
		window:    [default-actor: on-down template: [type: 'window size: 80x24]]
		base:      [default-actor: on-down template: [type: 'base size: 10x5 color: 128.128.128]]
		button:    [default-actor: on-click template: [type: 'button size: 5x1 flags: 'focusable]]
		text:      [default-actor: on-down template: [type: 'text size: 10x1]]
		field:     [default-actor: on-enter template: [type: 'field size: 10x1 flags: 'focusable]]
		area:      [default-actor: on-change template: [type: 'area size: 20x10 flags: 'focusable]]
		rich-text: [default-actor: on-change template: [
			type: 'rich-text size: 10x5 color: 255.255.255 tabs: none line-spacing: 'default handles: none
		]]
		toggle:    [default-actor: on-change template: [type: 'toggle size: 5x1 flags: 'focusable]]
		check:     [default-actor: on-change template: [type: 'check size: 5x1 flags: 'focusable]]
		radio:     [default-actor: on-change template: [type: 'radio size: 5x1 flags: 'focusable]]
		progress:  [default-actor: on-change template: [type: 'progress size: 20x1]]
		slider:    [default-actor: on-change template: [type: 'slider size: 20x1 data: 0.0% flags: 'focusable]]
		scroller:  [default-actor: on-change template: [type: 'scroller size: 20x1 data: 0.0 steps: 0.1]]
		camera:    [default-actor: on-down template: [type: 'camera size: 10x5]]
		calendar:  [default-actor: on-change template: [type: 'calendar size: 10x5 flags: 'focusable]]
		text-list: [default-actor: on-change template: [type: 'text-list size: 20x10 flags: 'focusable]]
		drop-list: [default-actor: on-change template: [type: 'drop-list size: 20x1 flags: 'focusable]]
		drop-down: [default-actor: on-enter template: [type: 'drop-down size: 20x1 flags: 'focusable]]
		panel:     [default-actor: on-down template: [type: 'panel size: 80x24]]
		group-box: [default-actor: on-down template: [type: 'group-box size: 50x20]]
		tab-panel: [default-actor: on-select template: [type: 'tab-panel size: 50x20 flags: 'focusable]]
		h1:        [default-actor: on-down template: [type: 'text size: 10x1 font: make font! [size: 32]]]
		h2:        [default-actor: on-down template: [type: 'text size: 10x1 font: make font! [size: 26]]]
		h3:        [default-actor: on-down template: [type: 'text size: 10x1 font: make font! [size: 22]]]
		h4:        [default-actor: on-down template: [type: 'text size: 10x1 font: make font! [size: 17]]]
		h5:        [default-actor: on-down template: [type: 'text size: 10x1 font: make font! [size: 13]]]
		box:       [default-actor: on-down template: [type: 'base size: 10x5 color: none]]
		image:     [
			default-actor: on-down
			template: [type: 'base size: 40x20]
			init: [unless image [image: make image! size]]
		]
		@origin 1x1
		@spacing 1x1
	]

	GUI-rules: make object! [
		active?: true
		debug?: false

		processors: make object! [
			count-faces: func [
				parent [object!]
				type [word! block!]
				/local n item
			][
				n: 0
				foreach item any [parent/pane []] [
					if either block? type [find type item/type] [item/type = type] [n: n + 1]
				]
				n
			]

			cancel-captions: ["cancel" "delete" "remove"]

			; The walks below run their blocks through foreach-face, which
			; binds its own words (face, pos, spec, body, exec...) in them:
			; the other words they use have names of their own.
			color-backgrounds: func [
				"Color the background of faces with no color, with parent's background color"
				root [object!]
			][
				foreach-face/with root [face/color: face/parent/color] [
					all [
						none? face/color
						object? face/parent
						find [window panel group-box tab-panel] face/parent/type
						find [text slider radio check group-box tab-panel panel] face/type
					]
				]
			]

			color-tabpanel-children: func [
				"Color the background of faces with no color, with parent's background color"
				root [object!]
				/local tab-face
			][
				foreach-face/with root [
					face/color: any [tab-face/color select system/view/metrics/colors 'tab-panel]
				][
					all [
						none? face/color
						object? face/parent
						face/parent/type = 'panel
						object? tab-face: face/parent/parent
						tab-face/type = 'tab-panel
						find [text slider radio check group-box tab-panel] face/type
					]
				]
			]

			OK-Cancel: func [
				"Put Cancel buttons last"
				root [object!]
				/local last-button largest other x
			][
				foreach-face/with root [
					x: face/offset/x
					face/offset: as-pair last-button/offset/x face/offset/y
					last-button/offset: as-pair x last-button/offset/y
				][
					all [
						face/type = 'button
						object? face/parent
						string? face/text
						find cancel-captions face/text
						2 = count-faces face/parent 'button
						(
							last-button: none
							largest: face/offset/x
							foreach other face/parent/pane [
								if all [
									other/type = 'button
									not same? other face
									5 > absolute other/offset/y - face/offset/y
									other/offset/x > largest
								][
									last-button: other
									largest: other/offset/x
								]
							]
							last-button
						)
					]
				]
			]
		]

		general: []
		OS: [
			Windows [color-backgrounds color-tabpanel-children OK-Cancel]
			macOS [adjust-buttons capitalize Cancel-OK]
			Linux []
		]
		user: []

		process: func [
			"Applies the rules of every platform, of this platform and of the user to a window"
			root [object!]
			/local rules name processor
		][
			unless active? [exit]
			foreach rules reduce [general select OS system/platform user] [
				foreach name any [rules []] [
					if debug? [print ["Applying rule:" name]]
					; A name with no processor (the macOS rules) is passed over.
					if function? processor: select processors name [processor root]
				]
			]
		]
	]

	debug?: false
	origin: 10x10
	spacing: 10x10
	pos-size!: planar!
	containers: [panel tab-panel group-box]
	default-font: [name system/view/fonts/system size system/view/fonts/size]
	opts-proto: make object! [
		type: offset: size: size-x: text: color: enabled?: visible?: selected: image:
		rate: font: flags: options: para: data: extra: actors: draw: now?: init: none
	]

	throw-error: func [
		"Reports a VID syntax error at a position (a quiet throw in silent mode)"
		spec [block!]
	][
		if system/view/silent? [throw/name 'silent 'silenced]
		cause-error 'script 'vid-invalid-syntax reduce [copy/part spec 3]
	]

	process-reactors: func [
		"Sets up the reactions a layout collected: face, block and later flag each"
		reactors [block!]
		/local result item code later? ctx
	][
		set/any 'result try/all [
			foreach [item code later?] reactors [
				code: copy/deep code
				either item [
					ctx: make object! [face: none]
					ctx/face: item
					bind code ctx
					either later? [react/later/with code ctx] [react/with code ctx]
				][
					either later? [react/later code] [react code]
				]
			]
			none
		]
		if error? :result [do :result]
	]

	opt-as-integer: func [
		"A whole float as the equal integer; any other value unchanged"
		value [any-type!]
	][
		either all [float? :value value = round value] [to integer! value] [:value]
	]

	calc-size: func [
		"The size in cells that the content of a face needs"
		face [object!]
		/local size item scroller text run start longest
	][
		size: switch/default face/type [
			text-list drop-list drop-down [
				size: 0x0
				either all [block? face/data not empty? face/data] [
					foreach item face/data [
						if any-string? :item [size: max size size-text/with face to string! item]
					]
				][
					size: max size size-text/with face "X"
				]
				if all [string? face/text face/type <> 'drop-list] [
					size: max size size-text face
				]
				if scroller: select system/view/metrics/misc 'scroller [
					size: size + as-pair scroller/x 0
				]
				size
			]
			area [
				either all [string? text: face/text not empty? text] [
					; The longest line, counted with its terminator (the
					; first of equal ones); CR LF ends one line. Every line
					; is measured from its first character.
					longest: none
					start: text
					until [
						run: any [find start charset "^M^/" tail start]
						unless tail? run [run: next run]
						if any [none? longest (length? longest) < offset? start run] [
							longest: copy/part start run
						]
						if all [#"^M" = first back run #"^/" = first run] [run: next run]
						tail? start: run
					]
					size-text/with face longest
				][
					size-text/with face "X"
				]
			]
		][
			either string? face/text [size-text face] [size-text/with face "X"]
		]
		; Text is measured in whole cells: a whole measure is a pair, so
		; that faces sized from their text keep pair offsets and sizes.
		either all [point2D? size size/x = round size/x size/y = round size/y] [
			as-pair to integer! size/x to integer! size/y
		][
			size
		]
	]

	align-faces: func [
		"Aligns the faces of a row across the flow"
		pane [block!] "The faces of the row"
		dir [word!] "across or below"
		align [word!] "top, middle, bottom, left, center or right"
		max-sz [number!] "The row's largest size across the flow"
		/local axis face shift margin offset
	][
		if empty? pane [exit]
		axis: either dir = 'across ['y] ['x]
		foreach face pane [
			unless all [block? face/options select face/options 'at-offset] [
				shift: either find [top left] align [0] [max-sz - either axis = 'x [face/size/x] [face/size/y]]
				if block? margin: metrics? face 'margins [
					shift: shift + switch align [
						top [negate margin/2/x]
						middle [round/floor margin/2/x + margin/2/y / 2.0]
						bottom [margin/2/y]
						left [negate margin/1/x]
						center [round/floor margin/1/x + margin/1/y / 2.0]
						right [margin/1/y]
					]
				]
				if shift <> 0 [
					if find [center middle] align [shift: round/floor shift / 2.0]
					shift: opt-as-integer shift
					offset: face/offset
					if float? shift [offset: make point2D! reduce [offset/x offset/y]]
					face/offset: either axis = 'x [
						offset + either pair? offset [as-pair shift 0] [make point2D! reduce [shift 0]]
					][
						offset + either pair? offset [as-pair 0 shift] [make point2D! reduce [0 shift]]
					]
				]
			]
		]
	]

	resize-child-panels: func [
		"Gives every page of a tab panel the tab panel's size, less its paddings"
		tab [object!]
		/local inner page pad
	][
		if block? tab/pane [
			inner: tab/size
			if block? pad: select system/view/metrics/paddings 'tab-panel [
				inner: inner - as-pair pad/1/x + pad/1/y pad/2/x + pad/2/y
			]
			foreach page tab/pane [page/size: inner]
		]
	]

	clean-style: func [
		"Turns a face body into a style template, in place"
		tmpl [block!]
		type [word!]
		/local pos value
	][
		pos: tmpl
		while [not tail? pos] [
			value: pick pos 2
			either all [set-word? first pos any [none? :value any-function? :value]] [
				remove/part pos 2
			][
				pos: skip pos 2
			]
		]
		if all [object? value: select tmpl quote para: object? value/parent] [
			value: copy value
			value/parent: none
			put tmpl quote para: value
		]
		if all [object? value: select tmpl quote font: object? value/parent] [
			value: copy value
			value/parent: none
			value/state: none
			put tmpl quote font: value
		]
		if find [field text] type [
			if pos: find tmpl quote data: [remove/part pos 2]
		]
		tmpl
	]

	process-draw: pre-load: preset-focus: add-option: add-flag: add-bounds: none
	fetch-value: fetch-argument: fetch-expr: fetch-options: make-actor: none
]

extend system/view/VID/styles system/view/VID/extras
