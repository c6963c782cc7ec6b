Zep [
	Title: "Face model"
	Purpose: {
		The prototypes of faces and of their shared sub-objects (face!,
		font!, para!, scroller!), the defaults of system/view, and the
		functions that keep the face tree linked. The backend reads face,
		font, para and scroller fields by position: the field order below
		is binding.
	}
]

; The maps and blocks system/view starts with; the table of event types
; and their actor names ("on-" and the type).
system/view/metrics/paddings: make map! 32
system/view/metrics/margins: make map! 32
system/view/metrics/def-heights: make map! 32
system/view/metrics/fixed-heights: make map! 32
system/view/metrics/misc: make map! 32
system/view/metrics/colors: make map! 10
system/view/handlers: make block! 20
system/view/evt-names: make hash! 88
foreach name [
	detect time drawing scroll down up mid-down mid-up alt-down alt-up aux-down aux-up
	wheel drag-start drag drop click dbl-click over key key-down key-up ime focus
	unfocus select change enter menu close move resize moving resizing minimize maximize
	restore zoom pan rotate two-tap press-tap create created
][
	append system/view/evt-names reduce [name to word! rejoin ["on-" name]]
]
system/view/GPU?: true

; A shown face holds [handle mask pending slot] in STATE; the mask has bit
; n set when field n (from 0) changed since the backend last applied it.
face-mask-bit: func [
	"The change-mask bit of a face field"
	word [word!] "A field word bound to the face"
][
	shift-left 1 (index? word) - 1
]

face!: make object! [
	type: 'face
	offset: size: text: image: color: menu: data: none
	enabled?: true
	visible?: true
	selected: flags: options: parent: pane: state: rate: edge: para: font: actors: extra: draw: none

	; A field was assigned: keep ownership and the font and para links in
	; order, run the reactions, and mark the field changed in a shown face.
	on-change*: func [word old new /local same-pane?][
		if find [state extra] word [exit]
		if all [find [size offset] word :old = :new] [exit]
		same-pane?: all [block? :old block? :new same? head old head new]
		unless same-pane? [
			if any [series? :old object? :old] [modify old 'owned none]
			unless find [font para edge actors extra] word [
				if any [series? :new object? :new] [
					modify new 'owned none
					modify new 'owned reduce [self word]
				]
			]
		]
		if block? state [
			if word = 'font [link-sub-to-parent self 'font :old :new]
			if word = 'para [link-sub-to-parent self 'para :old :new]
		]
		system/reactivity/check/only self word
		if all [block? state integer? state/2] [
			state/2: state/2 or face-mask-bit word
		]
	]

	; A series the face owns was edited: a shown face marks the field
	; changed and runs its reactions.
	on-deep-change*: func [owner word target action new index part /local mask][
		if any [not block? state find [state extra] word] [exit]
		if integer? state/2 [state/2: state/2 or face-mask-bit word]
		system/reactivity/check/only owner word
	]
]

font!: make object! [
	name: size: style: none
	angle: 0
	color: none
	anti-alias?: false
	shadow: state: parent: none

	on-change*: func [word old new][
		if find [state parent] word [exit]
		if any [series? :old object? :old] [modify old 'owned none]
		if any [series? :new object? :new] [modify new 'owned reduce [self word]]
	]
	on-deep-change*: func [owner word target action new index part][]
]

para!: make object! [
	origin: padding: scroll: align: v-align: none
	wrap?: false
	parent: none

	; Every face that uses this para runs its reactions to it.
	on-change*: func [word old new][
		if any [word = 'parent not block? parent] [exit]
		foreach face head parent [
			if all [object? :face same? self select face 'para] [
				system/reactivity/check/only face 'para
			]
		]
	]
]

scroller!: make object! [
	position: page-size: none
	min-size: 1
	max-size: none
	visible?: true
	vertical?: true
	parent: none

	on-change*: func [word old new][]
]

link-sub-to-parent: func [
	"Moves a face from the parent list of the old font or para to the new one's"
	face [object!]
	type [word!] "font or para"
	old
	new
	/local list
][
	if all [object? :old block? list: select old 'parent] [
		if list: find/same head list face [remove list]
	]
	if object? :new [
		list: select new 'parent
		; A copied font or para must not share its model's list.
		unless all [
			block? :list
			not empty? list: head list
			object? first list
			same? new select first list type
		][
			new/parent: list: make block! 4
		]
		unless find/same list face [
			append list face
			new/parent: tail list
		]
	]
	none
]

link-tabs-to-parent: func [
	"Links the pages of a tab panel to it and shows only the selected one"
	face [object!]
	/init "Shows the pages too"
	/local i
][
	if block? face/pane [
		i: 0
		foreach page face/pane [
			i: i + 1
			page/visible?: to logic! all [face/visible? face/selected = i]
			page/parent: face
			if init [show/with page face]
		]
	]
	none
]

update-font-faces: func [
	"Shows again every shown face that uses the font"
	font [object!]
	/local state
][
	if block? font/parent [
		foreach face head font/parent [
			if all [object? :face block? state: face/state same? font face/font] [
				system/reactivity/check/only face 'font
				state/2: state/2 or 524288
				if block? face/draw [state/2: state/2 or 4194304]
				show face
			]
		]
	]
	none
]

debug-info?: func [
	"Whether changes of the face are traced"
	face [object!]
][
	; No console of this system draws with faces, so no face is exempt.
	true = system/view/debug?
]

metrics?: func [
	"The layout metric of the face's type"
	face [object!]
	type [word!] "paddings, margins, def-heights, fixed-heights, misc or colors"
	/total "The sum of one axis"
	axis [word!] "x or y"
	/local metric class pos sides
][
	metric: select select system/view/metrics type face/type
	if all [
		block? face/options
		class: select face/options 'class
		block? :metric
		pos: find metric class
	][
		metric: next pos
	]
	unless total [return :metric]
	unless block? :metric [return none]
	sides: either axis = 'y [pick metric 2] [pick metric 1]
	sides/x + sides/y
]

set-flag: func [
	"Sets, clears or toggles a flag of the face; answers the flags found"
	face [object!]
	flag [any-type!]
	/clear "Takes the flag away"
	/toggle "Takes the flag away when set, else sets it"
	/local flags pos
][
	flags: face/flags
	case [
		clear [
			either block? flags [
				if pos: find flags :flag [remove pos]
			][
				face/flags: none
			]
		]
		toggle [
			case [
				block? flags [
					either pos: find flags :flag [remove pos] [append flags :flag]
				]
				none? flags [face/flags: reduce [:flag]]
				flags = :flag [face/flags: none]
				true [face/flags: reduce [flags :flag]]
			]
		]
		true [
			if word? flags [face/flags: flags: reduce [flags]]
			either block? flags [append flags :flag] [face/flags: :flag]
		]
	]
	flags
]
