Zep [
	Title: "VID layout engine and GUI rules"
	Purpose: {
		The layout dialect: system/view/VID (the style table, the
		placement helpers and the GUI rules that post-process every
		window) and the global layout, which reads a VID block and
		places its faces in cells. The option parser of a face is in
		vid-options.zep, which fills the remaining fields of the object.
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

layout: none
do bind [
	set 'layout func [
		[no-trace]
		"Return a face with a pane built from a VID description"
		spec [block!] "Dialect block of styles, attributes, and layouts"
		/tight "Zero offset and origin"
		/options "Optional features in [name: value] format"
			user-opts [block!]
		/flags "One or more window flags"
			flgs [block! word!]
		/only "Returns only the pane block"
		/parent
			panel [object!]
			divides [integer! none!]
		/styles "Use an existing styles list"
			css [block!] "Styles list"
		/local
			list reactors local-styles pane-size direction align begin size max-sz
			below? origin spacing top-left bound cursor opts at-offset styling? pad
			value name style-name entry face template face-actors n column axis anti
			re-align reset value2 pos words pad2 far init-block new-entry styled item
			metric user-values cells plus along
	][
		; Whole cells as a pair, any fraction as a point.
		cells: func [x [number!] y [number!]][
			either all [integer? x integer? y] [as-pair x y] [make point2D! reduce [x y]]
		]
		; The sum of two positions, a point when either is one (a pair
		; takes no point added to it).
		plus: func [a [planar!] b [planar!]][
			either all [pair? a point2D? b] [b + a] [a + b]
		]
		; One coordinate of a position.
		along: func [xy [planar!] axis [word!]][either axis = 'x [xy/x] [xy/y]]

		; The layout state.
		reactors: make block! 10
		local-styles: any [css make block! 2]
		pane-size: 0x0
		direction: 'across
		align: 'top
		max-sz: 0
		below?: false
		either tight [
			origin: spacing: 0x0
		][
			origin: any [select system/view/VID/styles @origin system/view/VID/origin]
			spacing: any [select system/view/VID/styles @spacing system/view/VID/spacing]
		]
		top-left: bound: cursor: origin
		opts: copy opts-proto
		styling?: false

		unless parent [
			panel: make face! copy/deep select select system/view/VID/styles 'window 'template
			divides: none
		]
		either only [
			list: make block! 8
		][
			either block? panel/pane [list: panel/pane] [panel/pane: list: make block! 8]
		]
		begin: tail list

		pad: 0x0
		if block? metric: select system/view/metrics/paddings panel/type [
			pad: as-pair metric/1/x metric/2/x
			origin: origin + pad
			bound: bound + pad
			cursor: cursor + pad
		]
		if debug? [panel/draw: reduce ['pen 255.0.0]]

		; Closes the current row or column; takes the alignment word of
		; the next one when it follows.
		re-align: [
			if all [debug? not tail? begin] [
				value2: max-sz * either direction = 'below [1x0] [0x1]
				pos: any [begin/1/offset 1x1]
				append panel/draw reduce ['line pos cursor 'line pos + value2 cursor + value2]
			]
			align-faces begin direction align max-sz
			begin: tail list
			words: either below? [[left center right]] [[top middle bottom]]
			either all [word? value2: pick spec 2 find words value2] [
				align: value2
				spec: next spec
			][
				unless 'return = :value [align: either below? ['left] ['top]]
			]
		]

		; Starts a new row in the current direction.
		reset: [
			bound: max bound cursor
			if max-sz = 0 [
				max-sz: along spacing anti
				cursor: plus cursor either anti = 'x [cells max-sz 0] [cells 0 max-sz]
			]
			do re-align
			either axis = 'x [
				cursor: cells origin/x spacing/y + max bound/y cursor/y + max-sz
			][
				cursor: cells spacing/x + max bound/x cursor/x + max-sz origin/y
			]
			max-sz: 0
		]

		catch/name [
			; The header.
			while [not tail? spec] [
				value: first spec
				case [
					value = 'title [panel/text: fetch-argument string! spec]
					value = 'size [
						size: fetch-argument pos-size! spec
						panel/size: size
					]
					value = 'backdrop [
						value2: pre-load fetch-argument make typeset! [image! file! url! tuple! word! issue!] spec
						case [
							tuple? :value2 [panel/color: value2]
							image? :value2 [panel/image: value2]
						]
					]
					all [word? :value find/skip next system/view/evt-names value 2] [
						make-actor panel value pick spec 2 spec
						spec: next spec
					]
					true [break]
				]
				spec: next spec
			]

			; The body.
			while [not tail? spec] [
				value: first spec
				axis: either below? ['y] ['x]
				anti: either below? ['x] ['y]
				case [
					value = 'across [
						below?: false
						do re-align
						if all [direction <> 'across cursor/y <> origin/y] [
							cursor: plus cursor cells 0 spacing/y
						]
						direction: 'across
						bound: max bound cursor
						max-sz: 0
					]
					value = 'below [
						below?: true
						do re-align
						if all [direction <> 'below cursor/x <> origin/x] [
							cursor: plus cursor cells spacing/x 0
						]
						direction: 'below
						bound: max bound cursor
						max-sz: 0
					]
					value = 'return [
						if divides [throw-error spec]
						do reset
					]
					value = 'space [spacing: fetch-argument pos-size! spec]
					value = 'origin [
						do reset
						top-left: fetch-argument pos-size! spec
						origin: bound: cursor: plus top-left pad
						max-sz: 0
					]
					value = 'at [
						at-offset: fetch-expr 'spec
						spec: back spec
					]
					value = 'pad [cursor: plus cursor fetch-argument pos-size! spec]
					value = 'do [do-safe bind fetch-argument block! spec panel]
					value = 'react [
						value2: false
						if 'later = pick spec 2 [value2: true spec: next spec]
						repend reactors [none fetch-argument block! spec value2]
					]
					any [
						value = 'style
						set-word? :value
						word? :value
					][
						name: none
						if value = 'style [
							unless set-word? pick spec 2 [throw-error next spec]
							styling?: true
							spec: next spec
							value: first spec
						]
						if set-word? :value [
							name: value
							spec: next spec
							value: first spec
						]
						style-name: value
						unless all [
							word? :style-name
							entry: any [select/skip local-styles style-name 2 select system/view/VID/styles style-name]
						][
							throw-error spec
						]
						template: copy/deep select entry 'template
						face-actors: none
						if pos: find/skip template quote actors: 2 [
							face-actors: pos/2
							remove/part pos 2
						]
						face: make face! template
						if face/type = 'window [throw-error spec]
						if block? face-actors [face/actors: copy/deep face-actors]
						if all [name not styling?] [set name face]
						if all [
							integer? value2: select system/view/metrics/def-heights face/type
							value2 > face/size/y
						][
							face/size: cells face/size/x value2
						]
						unless styling? [face/parent: panel]
						spec: either tight [
							fetch-options/tight face opts entry spec local-styles reactors styling?
						][
							fetch-options face opts entry spec local-styles reactors styling?
						]
						if all [block? init-block: select entry 'init not styling?] [
							do bind init-block face
						]
						either styling? [
							if same? local-styles css [local-styles: copy css]
							new-entry: copy entry
							template: clean-style body-of face face/type
							either pos: find new-entry quote template: [pos/2: template] [
								repend new-entry [quote template: template]
							]
							if opts/init [
								either block? init-block [
									pos: find new-entry quote init:
									pos/2: append copy init-block opts/init
								][
									repend new-entry [quote init: opts/init]
								]
							]
							styled: make block! 4
							foreach item words-of opts-proto [
								if all [value2: get in opts item value2 <> false] [append styled item]
							]
							either pos: find new-entry quote styled: [
								pos/2: union pos/2 styled
							][
								repend new-entry [quote styled: styled]
							]
							name: to word! name
							either pos: find/skip local-styles name 2 [
								pos/2: new-entry
							][
								repend local-styles [name new-entry]
							]
							styling?: false
						][
							add-option face compose [
								style: (style-name) vid-align: (align)
								at-offset: (none) next: (none) prev: (none)
							]
							either at-offset [
								put face/options quote at-offset: at-offset
								face/offset: at-offset
								at-offset: none
								if block? metric: metrics? face 'margins [
									face/offset: plus face/offset negate as-pair metric/1/x metric/2/x
								]
							][
								n: length? list
								either all [divides n >= divides 0 = (n // divides)] [
									do reset
								][
									if all [max-sz > 0 (along cursor axis) <> along origin axis] [
										cursor: plus cursor either axis = 'x [cells spacing/x 0] [cells 0 spacing/y]
									]
								]
								max-sz: max max-sz along face/size anti
								if point2D? face/size [cursor: make point2D! reduce [cursor/x cursor/y]]
								face/offset: cursor
								cursor: plus cursor either axis = 'x [
									cells face/size/x 0
								][
									cells 0 face/size/y
								]
								if all [divides n >= divides 0 < column: n // divides] [
									value2: get in pick list column + 1 'offset
									face/offset: either axis = 'x [
										cells value2/x face/offset/y
									][
										cells face/offset/x value2/y
									]
								]
							]
							unless any [face/color panel/type = 'tab-panel face/type = 'text] [
								face/color: select system/view/metrics/colors face/type
							]
							append list face
							pane-size: max pane-size plus face/offset face/size
							if opts/now? [do-actor face none 'time]
						]
						if all [
							object? face/parent
							integer? value2: select system/view/metrics/fixed-heights face/type
						][
							either all [face/type = 'progress face/size/y > face/size/x] [
								n: face/size/x - value2 / 2.0
								face/offset: plus face/offset cells opt-as-integer round/floor n 0
								face/size: cells value2 face/size/y
							][
								n: face/size/y - value2 / 2.0
								face/offset: plus face/offset cells 0 opt-as-integer round/floor n
								face/size: cells face/size/x value2
							]
						]
					]
					true [throw-error spec]
				]
				spec: next spec
			]
			do re-align
			process-reactors reactors
		] 'silenced

		if only [return list]

		either size [
			panel/size: size
		][
			if pane-size <> 0x0 [
				far: origin
				if block? metric: select system/view/metrics/paddings panel/type [
					pad2: as-pair metric/1/y metric/2/y
					far: either origin = (top-left + pad) [top-left + pad2] [max top-left pad2]
				]
				panel/size: plus pane-size far
			]
		]
		if all [not size image? panel/image] [panel/size: max panel/size panel/image/size]
		if options [
			user-values: make object! user-opts
			foreach item words-of user-values [
				if all [in panel item value2: get in user-values item] [
					set in panel item :value2
				]
			]
		]
		if flags [
			panel/flags: either panel/flags [
				unique union to block! panel/flags to block! flgs
			][
				flgs
			]
		]
		if all [panel/type = 'window block? panel/actors] [
			panel/actors: make object! panel/actors
		]
		if panel/type = 'window [GUI-rules/process panel]
		panel
	]
] system/view/VID
