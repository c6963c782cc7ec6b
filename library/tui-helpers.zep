Zep [
	Title: "Terminal widget helpers"
	Purpose: {
		What the terminal backend asks of the language: the colour depth
		at start-up, and the text that progress bars, text lists, check
		boxes and radio buttons show. Assigned into the TUI-helpers object,
		whose routines (focused?, widget-data, set-face-ui) the backend
		provides.
	}
]

TUI-helpers/check-color-support: func [
	"The terminal's colour depth from the environment: 4 true colour, 2 the 256-colour palette"
	/local colorterm term
][
	colorterm: any [get-env "COLORTERM" ""]
	term: any [get-env "TERM" ""]
	case [
		any [find colorterm "24bit" find colorterm "truecolor"] [4]
		any [find colorterm "256" find term "256"] [2]
		true [4]
	]
]

TUI-helpers/make-progress-ui: func [
	"Sets the face's text to a bar of # as wide as the face, filled by its data (0 to 1)"
	face [object!]
	/local value bar filled
][
	value: to float! face/data
	value: case [value <= 1e-16 [0.0] value >= 1.0 [1.0] true [value]]
	bar: max 0 (to integer! face/size/x) - 2
	filled: to integer! round/ceiling bar * value
	face/text: rejoin [
		"[" append/dup make string! bar #"#" filled
		append/dup make string! bar #" " bar - filled "]"
	]
]

TUI-helpers/make-text-list-ui: func [
	"Sets the face's text to the visible items, one a line, the selected one of a focused list in reverse video"
	face [object!]
	/local items index focused? top text number
][
	items: face/data
	unless any [block? :items hash? :items map? :items] [exit]
	; A map shows its keys.
	if map? items [items: keys-of items]
	focused?: TUI-helpers/focused? face
	index: face/selected
	unless integer? :index [
		index: 1
		if focused? [face/selected: 1]
	]
	unless focused? [index: -1]
	if index > length? items [
		index: length? items
		face/selected: index
	]
	top: TUI-helpers/widget-data face
	text: make string! 64
	number: top
	foreach item skip items top [
		number: number + 1
		if number = index [append text "^[[7m"]
		append text either string? :item [item] [:item]
		append text #"^/"
		if number = index [append text "^[[27m"]
	]
	face/text: text
]

tui-choice-line: func [
	"A mark and the face's text, stored as the widget's ui text"
	face [object!]
	on [char!] "Mark when the face's data is true"
	off [char!]
	/local ui
][
	ui: make string! 16
	append ui either :face/data [on] [off]
	append ui #" "
	if :face/text [append ui face/text]
	TUI-helpers/set-face-ui face ui
	ui
]

TUI-helpers/make-checkbox-ui: func [
	"The line a check box shows: its mark and its text"
	face [object!]
][
	tui-choice-line face #"^(1F795)" #"^(2610)"
]

TUI-helpers/make-radio-ui: func [
	"The line a radio button shows; a set one unsets the other radios of its pane"
	face [object!]
	/local parent
][
	parent: face/parent
	if all [:face/data object? :parent block? parent/pane] [
		foreach other parent/pane [
			if all [object? :other not same? other face other/type = 'radio] [
				other/data: false
				; Its ui text follows now, also while the backend holds
				; changes back (its update would run only at the next show).
				tui-choice-line other #"^(25C9)" #"^(25CB)"
			]
		]
	]
	tui-choice-line face #"^(25C9)" #"^(25CB)"
]

TUI-helpers/get-files: func [
	"The entries of a folder: its files (kept by suffix when filters are given), or with /dir its folders after ../"
	root [file!] "The folder"
	filters [block! none!] "Suffixes of the files kept"
	/dir "Lists the folders instead of the files"
	/local entries entry
][
	entries: read dirize root
	either dir [
		remove-each entry entries [#"/" <> last entry]
		insert entries %../
	][
		remove-each entry entries [#"/" = last entry]
		if block? filters [
			remove-each entry entries [not find filters suffix? entry]
		]
	]
	entries
]

; The two styles both requesters lay out with. The frame's border is
; coal (64.64.64) and lights up white while the frame holds the focus.
tui-requester-styles: [
	style spacer: base transparent
	style frame: group-box options [border-corners: round border-color: 64.64.64]
		on-focus [face/options/border-color: white]
		on-unfocus [face/options/border-color: 64.64.64]
]

TUI-helpers/request-file: func [
	"Asks for a file in a window of two lists, folders and files; NONE when cancelled"
	title [string! none!]
	name [string! file! none!] "The file name shown at first"
	filter [block! none!] "Descriptions and patterns, alternating"
	save? [logic!]
	multi? [logic!] "Has no effect: one file at most"
	/local result caption root patterns path-text folders files selection open-entry entry
][
	result: none
	caption: either save? [" Save "] [" Open "]
	title: any [title "Please choose a file:"]
	name: either name [to string! name] [copy ""]
	if block? filter [patterns: extract next filter 2]
	root: what-dir
	; Opens an entry of the folder list: ../ goes up, any other goes in.
	open-entry: func [entry [file!]][
		root: either entry = %../ [first split-path root] [append copy root entry]
		path-text/text: to-local-file root
		clear folders/data
		append folders/data TUI-helpers/get-files/dir root none
		folders/selected: 1
		clear files/data
		append files/data TUI-helpers/get-files root patterns
		files/selected: 1
	]
	view compose/deep [
		(tui-requester-styles)
		text (title)
		return
		path-text: text 60 (to-local-file root)
		return
		frame " Folders " [
			folders: text-list 20x20 data (reduce [TUI-helpers/get-files/dir root none]) on-key [
				case [
					event/key = #"^M" [
						if entry: pick face/data any [face/selected 0] [open-entry entry]
					]
					event/key = 'right [set-focus/after face]
				]
			]
		]
		frame " Files " [
			files: text-list 35x20 data (reduce [TUI-helpers/get-files root patterns]) on-key [
				case [
					event/key = #"^M" [
						if entry: pick face/data any [face/selected 0] [
							selection/text: to string! entry
						]
					]
					event/key = 'left [set-focus/before face]
				]
			]
		]
		return pad 0x-1
		frame 60x3 [text "Selected:" selection: field 45 (name)]
		return pad 20x0
		button (caption) [
			if all [string? selection/text not empty? selection/text] [
				result: append copy root to file! selection/text
			]
			unview
		]
		pad 3x0
		button " Cancel " [unview]
		return
		spacer 1x1
	]
	result
]

TUI-helpers/request-dir: func [
	"Asks for a folder in a window of its folder list; NONE when cancelled"
	title [string! none!]
	dir [string! file! none!] "The folder shown at first"
	filter [block! none!] "Has no effect"
	keep? [logic!] "Has no effect"
	multi? [logic!] "Has no effect"
	/local result root path-text folders selection entry
][
	result: none
	title: any [title copy ""]
	if string? dir [dir: to-zep-file dir]
	root: dirize any [dir what-dir]
	view compose/deep [
		(tui-requester-styles)
		text (title)
		return
		path-text: text 60 (to-local-file root)
		return
		frame " Folders " [
			folders: text-list 58x20 data (reduce [TUI-helpers/get-files/dir root none]) on-key [
				if all [
					event/key = #"^M"
					entry: pick face/data any [face/selected 0]
				][
					root: either entry = %../ [first split-path root] [append copy root entry]
					path-text/text: selection/text: to-local-file root
					clear face/data
					append face/data TUI-helpers/get-files/dir root none
					face/selected: 1
				]
			]
		]
		return pad 0x-1
		frame 60x3 [text "Selected:" selection: field 45 ""]
		return pad 20x0
		button " OK " [
			if all [string? selection/text not empty? selection/text] [result: root]
			unview
		]
		pad 3x0
		button " Cancel " [unview]
		return
		spacer 1x1
	]
	result
]
