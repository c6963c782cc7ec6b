Zep [
	Title: "VID layout"
	Purpose: {
		The global layout: reads a VID block (a header, then faces and
		placement keywords) and returns a window, or lays the faces out
		into a given panel. Rows and columns, grids, alignment, styles
		defined on the way, reactions and silent mode; the options of
		each face are read by system/view/VID/fetch-options.
	}
]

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
						unless find [block! get-word!] type?/word pick spec 2 [throw-error next spec]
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
						value2: spec
						at-offset: fetch-expr 'spec
						spec: back spec
						; Where the next face goes must be a position.
						unless any [none? :at-offset find pos-size! type? :at-offset] [
							throw-error next value2
						]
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
							; The faces that Tab and Shift-Tab go to from this
							; one, when its options name them, stay.
							value2: reduce either block? face/options [
								[select face/options 'next select face/options 'prev]
							] [[none none]]
							add-option face compose [
								style: (style-name) vid-align: (align)
								at-offset: (none) next: (value2/1) prev: (value2/2)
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
