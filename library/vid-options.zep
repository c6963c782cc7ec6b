Zep [
	Title: "VID option parsing"
	Purpose: {
		The options that follow a style name in a VID block: keywords
		with arguments, values whose type says what they are, actor
		definitions and panel contents. fetch-options reads them into the
		option record, applies them to the new face and sizes the face
		from its content; the helpers here read arguments, turn colours
		and files into values and build actor functions. All are fields
		of system/view/VID.
	}
]

do bind [
	process-draw: func [
		"Turns hex colours into tuples and sets set-words to their place, in place"
		code [block!]
		/local walking walk
	][
		; The blocks being walked: a block met again inside itself is not
		; walked again (drawing it is the draw dialect's error to raise).
		walking: make block! 8
		walk: func [code [block!] /local pos value colour][
			if find/only/same walking code [exit]
			append/only walking code
			pos: code
			while [not tail? pos] [
				value: first pos
				case [
					block? :value [walk value]
					issue? :value [if colour: hex-to-rgb value [change pos colour]]
					set-word? :value [set value next pos]
				]
				pos: next pos
			]
			take/last walking
		]
		walk code
		code
	]

	pre-load: func [
		"The value an option stands for: a word's value, a hex colour's tuple, a loaded file"
		value [any-type!]
		/local colour result
	][
		if word? :value [
			set/any 'result try [get value]
			unless any [error? :result unset? :result] [value: :result]
		]
		if issue? :value [
			unless colour: hex-to-rgb value [throw-error reduce [value]]
			value: colour
		]
		if any [file? :value url? :value] [value: load value]
		:value
	]

	preset-focus: func [
		"Makes the face the focused face of its window when the window opens"
		face [object!]
		/local window
	][
		window: face/parent
		while [all [object? window window/type <> 'window]] [window: window/parent]
		if object? window [window/selected: face]
	]

	add-option: func [
		"Puts keys and values into the options block of a face or option record"
		opts [object!]
		spec [block!] "Set-word and value pairs"
		/local key value
	][
		either block? opts/options [
			foreach [key value] spec [put opts/options key :value]
		][
			opts/options: copy spec
		]
		last spec
	]

	add-flag: func [
		"Sets a field of the font or para of a face or option record; a font style toggles"
		obj [object!]
		facet [word!] "font or para"
		field [word!]
		flag [any-type!]
		/local sub styles pos
	][
		unless sub: get in obj facet [
			sub: either facet = 'font [make font! []] [make para! []]
			set in obj facet sub
		]
		either all [field = 'style sub/style] [
			styles: sub/style
			if word? styles [sub/style: styles: reduce [styles]]
			either pos: find styles :flag [
				remove pos
				false
			][
				append styles :flag
				true
			]
		][
			set in sub field :flag
			to logic! :flag
		]
	]

	add-bounds: func [
		"Gives the record a drag-start actor that keeps the face inside its parent"
		proto [object!]
		spec [block!]
	][
		make-actor proto 'on-drag-start [
			unless all [block? face/options select face/options 'bounds] [
				make object! [min: 0x0 max: face/parent/size - face/size]
			]
		] spec
	]

	fetch-value: func [
		"The value at a position; a word or path naming a value gives that value"
		blk [block!]
		/local value result
	][
		value: first blk
		if any [word? :value path? :value] [
			set/any 'result try [get value]
			if all [not error? :result value? 'result :result] [value: :result]
		]
		:value
	]

	fetch-argument: func [
		"The argument after the position held by a word, checked against a type"
		expected [datatype! typeset!]
		'pos [word!] "The word holding the spec position"
		/local spec value result
	][
		spec: next get pos
		value: first spec
		unless either datatype? expected [expected = type? :value] [find expected type? :value] [
			set/any 'result none
			if any [word? :value path? :value] [
				set/any 'result try [get value]
				if error? :result [result: none]
			]
			either all [
				value? 'result
				:result
				either datatype? expected [expected = type? :result] [find expected type? :result]
			][
				value: :result
			][
				throw-error spec
			]
		]
		set pos spec
		:value
	]

	fetch-expr: func [
		"The value of one expression after a keyword; moves the position past it"
		code [word!] "The word holding the spec position"
		/local pos result
	][
		pos: next get code
		; A keyword that ends the block has no expression to take.
		if tail? pos [throw-error pos]
		set/any 'result do/next pos 'pos
		set code pos
		:result
	]

	make-actor: func [
		"Adds an actor to the actors block of a face or option record"
		obj [object!]
		name [word!]
		body [block! get-word!]
		spec [block!] "The position, for errors"
		/local actors fspec
	][
		unless block? actors: obj/actors [obj/actors: actors: make block! 8]
		fspec: [[trace] face [object!] event [event! none!]]
		if all [block? :body 'local = first body block? pick body 2] [
			fspec: append append copy fspec /local body/2
		]
		append actors load rejoin [form name ":"]
		either get-word? :body [
			append actors :body
		][
			append actors reduce ['func copy/deep fspec copy/deep body]
		]
		actors
	]

	fetch-options: func [
		"Reads the options of a face in a VID block, applies and sizes the face"
		face [object!]
		opts [object!] "The option record"
		style [block!] "The style entry"
		spec [block!] "The position of the style name (of the first option with /no-skip)"
		css [block!] "The local style list"
		reactors [block!]
		styling? [logic!]
		/no-skip "The first option is at the position"
		/tight
		/local
			continue? divides with-block scale tight? value arg word first? sized?
			template template-size width font para sub item pos pad sz min-sz
			names actors size-x later? size-given?
	][
		continue?: true
		divides: with-block: none
		scale: 1x1
		tight?: false
		set opts none
		first?: no-skip

		while [continue?] [
			unless first? [spec: next spec]
			first?: false
			if tail? spec [break]
			value: first spec
			case [
				all [word? :value find [left center right] value] [add-flag opts 'para 'align value]
				all [word? :value find [top middle bottom] value] [add-flag opts 'para 'v-align value]
				all [word? :value find [bold italic underline strike] value] [
					continue?: add-flag opts 'font 'style value
				]
				all [word? :value find [all-over password tri-state scrollable no-border] value] [set-flag opts value]
				all [word? :value find [
					extra data draw font para wrap no-wrap focus font-name font-size font-color
					options loose hidden disabled select rate default hint cursor init with tight react
					space style
				] value][
					switch value [
						extra [opts/extra: fetch-expr 'spec spec: back spec]
						data [opts/data: fetch-expr 'spec spec: back spec]
						draw [
							arg: fetch-expr 'spec
							spec: back spec
							opts/draw: either block? :arg [process-draw arg] [:arg]
						]
						font [
							arg: fetch-argument make typeset! [block! object!] spec
							opts/font: make any [opts/font font!] arg
						]
						para [
							arg: fetch-argument make typeset! [block! object!] spec
							opts/para: make any [opts/para para!] arg
						]
						wrap [add-flag opts 'para 'wrap? true]
						no-wrap [add-flag opts 'para 'wrap? false]
						focus [preset-focus face]
						font-name [add-flag opts 'font 'name fetch-argument string! spec]
						font-size [add-flag opts 'font 'size fetch-argument integer! spec]
						font-color [
							add-flag opts 'font 'color pre-load fetch-argument make typeset! [tuple! issue!] spec
						]
						options [add-option opts fetch-argument block! spec]
						loose [
							add-option opts [drag-on: down]
							add-bounds opts spec
						]
						hidden [opts/visible?: false]
						disabled [opts/enabled?: false]
						select [opts/selected: fetch-argument make typeset! [integer! float! percent!] spec]
						rate [
							arg: pick spec 2
							opts/rate: fetch-argument make typeset! [integer! time!] spec
							if all [
								any [integer? :arg time? :arg]
								'now = pick spec 2
							][
								opts/now?: true
								spec: next spec
							]
						]
						default [
							arg: fetch-value next spec
							spec: next spec
							add-option opts reduce [quote default: :arg]
							opts/data: :arg
						]
						hint [add-option opts reduce [quote hint: fetch-argument string! spec]]
						cursor [
							add-option opts reduce [quote cursor: pre-load fetch-argument make typeset! [word! lit-word! image!] spec]
						]
						init [opts/init: fetch-argument block! spec]
						with [with-block: fetch-argument block! spec]
						tight [if opts/text [tight?: true]]
						react [
							later?: false
							if 'later = pick spec 2 [later?: true spec: next spec]
							repend reactors [face fetch-argument block! spec later?]
						]
						space style [continue?: false]
					]
				]
				all [
					word? :value
					any [select/skip css value 2 select system/view/VID/styles value]
				][
					continue?: false
				]
				all [word? :value find system/view/evt-names value] [
					unless find [block! get-word!] type?/word pick spec 2 [throw-error next spec]
					make-actor opts value pick spec 2 spec
					spec: next spec
				]
				true [
					value: pre-load :value
					switch/default type?/word :value [
						pair! point2D! [
							either opts/size [continue?: false] [opts/size: value]
						]
						string! [
							either opts/text [continue?: false] [opts/text: value]
						]
						logic! date! percent! [
							either opts/image [scale: value] [
								unless opts/data [opts/data: value]
							]
						]
						image! [
							either opts/image [continue?: false] [opts/image: value]
						]
						tuple! [
							either opts/color [add-flag opts 'font 'color value] [opts/color: value]
						]
						integer! [
							either opts/size [continue?: false] [
								either find [panel group-box] face/type [
									; A grid holds at least one face per row.
									if value < 1 [throw-error spec]
									divides: value
								][
									opts/size: face/size * 0x1 + (value * 1x0)
									opts/size-x: value
								]
							]
						]
						block! [
							case [
								find [panel group-box] face/type [
									either tight [
										layout/parent/styles/tight value face divides css
									][
										layout/parent/styles value face divides css
									]
								]
								face/type = 'tab-panel [
									unless parse value [some [string! block!]] [throw-error spec]
									face/pane: make block! 4
									opts/data: extract value 2
									foreach [arg item] value [
										layout/parent/styles reduce ['panel copy item] face none css
									]
									unless opts/size [
										sz: 0x0
										foreach item face/pane [
											sz: max sz either pair? item/size [item/offset + item/size] [item/size + item/offset]
										]
										opts/size: sz
									]
								]
								true [make-actor opts select style 'default-actor value spec]
							]
						]
						get-word! [make-actor opts select style 'default-actor :value spec]
						char! []
					][
						continue?: false
					]
				]
			]
			if tail? spec [break]
		]
		unless continue? [spec: back spec]

		template: select style 'template
		if all [
			block? names: select style 'styled
			find names 'size-x
			not opts/size-x
		][
			opts/size-x: first select template quote size:
		]
		size-given?: to logic! opts/size

		if all [face/type = 'base image? opts/data] [
			opts/image: opts/data
			opts/data: none
		]
		if all [image? opts/image any [opts/size-x not size-given?]] [
			opts/size: either opts/size-x [
				width: opts/size-x
				sz: opt-as-integer width * opts/image/size/y / to float! max 1 opts/image/size/x
				either integer? sz [as-pair width sz] [make point2D! reduce [width sz]]
			][
				; Only a number scales: a logic or date leaves the size.
				either any [number? scale percent? scale pair? scale] [
					opts/image/size * scale
				][
					opts/image/size
				]
			]
		]
		if all [
			face/type = 'rich-text
			block? opts/data
			not pair? first opts/data
		][
			if any-function? get/any 'rtd-layout [
				rtd-layout/with opts/data face
				opts/data: none
			]
		]

		case [
			all [object? face/font object? opts/font] [
				font: copy face/font
				font/state: none
				foreach item words-of opts/font [
					unless none? sub: get in opts/font item [
						if in font item [set in font item :sub]
					]
				]
				opts/font: font
			]
			object? opts/font [font: opts/font]
			true [font: none]
		]
		if font [
			foreach [item sub] default-font [
				if all [in font item none? get in font item] [set in font item get sub]
			]
		]

		if all [object? opts/para object? face/para] [
			foreach item words-of opts/para [
				unless none? sub: get in opts/para item [
					if in face/para item [set in face/para item :sub]
				]
			]
			opts/para: face/para
		]

		; Actors of the face's template, then of the style's, that the
		; options did not define. An entry is its set-word, then a
		; get-word, or func with its spec and body.
		actors: all [block? template select template quote actors:]
		if any [block? actors all [block? face/actors block? opts/actors]] [
			unless block? opts/actors [opts/actors: make block! 8]
			foreach pos reduce [all [block? face/actors face/actors] actors] [
				while [all [block? pos not tail? pos]] [
					either set-word? first pos [
						item: either get-word? pick pos 2 [2] [4]
						unless find opts/actors first pos [
							append opts/actors copy/deep copy/part pos item
						]
						pos: skip pos item
					][
						pos: next pos
					]
				]
			]
		]

		if opts/flags [
			foreach item to block! opts/flags [set-flag face item]
			opts/flags: face/flags
		]

		set/some face opts

		if all [not styling? block? face/actors] [face/actors: make object! face/actors]

		; Auto-size: grow to fit the content, never below the template size.
		pad: 0x0
		if block? item: select system/view/metrics/paddings face/type [
			pad: as-pair item/1/x + item/1/y item/2/x + item/2/y
		]
		if all [
			any [not size-given? opts/size-x]
			any [opts/size-x not all [block? names find names 'size]]
		][
			sz: any [face/size 0x0]
			min-sz: either find containers face/type [sz] [
				(either any [face/text series? face/data face/font] [calc-size face] [sz]) + pad
			]
			sz: either opts/size-x [
				(max sz min-sz) * 0x1 + (sz * 1x0)
			][
				max sz min-sz
			]
			if sz <> face/size [face/size: sz]
		]
		if tight? [face/size: calc-size face]
		if all [not styling? block? item: metrics? face 'margins] [
			face/size: face/size + as-pair item/1/x + item/1/y item/2/x + item/2/y
		]
		if face/type = 'tab-panel [resize-child-panels face]
		if with-block [do bind with-block face]
		spec
	]
] system/view/VID
