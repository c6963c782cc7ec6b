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
