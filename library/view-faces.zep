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

; The traces of the change handlers: a heading, then one line per label
; and value, each begun by a tab. A face field's value of an immediate type
; is shown molded, any other by its datatype.
face-trace: func [heading [string!] items [block!] /local text][
	text: copy heading
	foreach [label value] items [
		repend text ["^/^-" label " " either datatype? :value [mold :value] [form :value]]
	]
	print text
]

face-trace-value: func [value [any-type!]][
	either find immediate! type? get/any 'value [mold get/any 'value] [type? get/any 'value]
]

; The faces, fonts and paras whose backend handles the handlers touch: a
; face is shown when STATE is a block, and has a widget when its first
; value is a handle.
face-handle?: func [face [object!] /local state][
	state: select face 'state
	all [block? :state handle? first state]
]

; Whether a face or font may take ownership of a value stored in a field:
; series and plain objects, not objects that handle their own changes.
ownable?: func [value [any-type!]][
	any [series? :value all [object? :value not reflect value 'events?]]
]

face!: make object! [
	type: 'face
	offset: size: text: image: color: menu: data: none
	enabled?: true
	visible?: true
	selected: flags: options: parent: pane: state: rate: edge: para: font: actors: extra: draw: none

	; A field was assigned: keep ownership, links and the text/data pair of
	; input faces in step, run the reactions, and mark the field changed in
	; a shown face (shown again at once while auto-sync? is on).
	on-change*: func [
		word old new
		/local same-pane? react-word sync-types item platform
	][
		if all [system/view/debug? debug-info? self] [
			face-trace "-- on-change event --" reduce [
				"face :" type
				"word :" word
				"old  :" face-trace-value :old
				"new  :" face-trace-value :new
			]
		]
		if find [state extra] word [exit]
		if all [find [size offset] word :old = :new] [exit]
		platform: system/view/platform
		same-pane?: all [block? :old block? :new same? head old head new]
		if word = 'pane [
			if all [type = 'window object? :new 'window = select new 'type] [
				cause-error 'script 'bad-window []
			]
			if all [not same-pane? block? :old not empty? old] [
				modify old 'owned none
				foreach face head old [
					if object? :face [
						face/parent: none
						stop-reactor/deep face
						if face-handle? face [platform/destroy-view face false]
					]
				]
			]
			if all [not same-pane? type = 'tab-panel block? state] [
				link-tabs-to-parent/init self
			]
		]
		; A face stored in a field (parent, a window's selected) keeps its
		; own series: only objects without change handlers change owner.
		unless same-pane? [
			if all [any [series? :old object? :old] ownable? :old] [modify old 'owned none]
			unless find [font para edge actors extra] word [
				if all [any [series? :new object? :new] ownable? :new] [
					modify new 'owned none
					modify new 'owned reduce [self word]
				]
			]
		]
		if block? state [
			if word = 'font [link-sub-to-parent self 'font :old :new]
			if word = 'para [link-sub-to-parent self 'para :old :new]
		]
		react-word: word
		if find [field text] type [
			if all [word = 'text any [
				not block? options
				not find options 'sync
				select options 'sync
			]][
				sync-types: either all [block? options typeset? select options 'sync] [
					select options 'sync
				][
					scalar!
				]
				set-quiet in self 'data case [
					all [
						string? :new
						not empty? new
						item: scan new
						find sync-types item
					][
						attempt/safer [load new]
					]
					block? options [select options 'default]
					true [none]
				]
			]
			if word = 'data [
				either :data [
					if string? text [modify text 'owned none]
					set-quiet in self 'text form :data
					modify text 'owned reduce [self 'text]
				][
					if series? text [clear text]
				]
				word: in self 'text
			]
		]
		if all [
			word = 'selected
			integer? selected
			block? data
			find [drop-list drop-down text-list field area] type
			item: pick data selected
		][
			set-quiet in self 'text either series? :item [copy item] [form :item]
		]
		if all [not same? :old :new image? :old] [platform/detach-image old]
		system/reactivity/check/only self react-word
		either block? state [
			state/2: state/2 or face-mask-bit word
			if all [state/1 system/view/auto-sync?] [show self]
		][
			if type = 'rich-text [platform/update-view self]
		]
	]

	; A series the face owns was edited.
	on-deep-change*: func [owner word target action new index part][
		if unset? get/any 'new [new: none]
		on-face-deep-change* owner word target action :new index part state false
	]
]

font!: make object! [
	name: size: style: none
	angle: 0
	color: none
	anti-alias?: false
	shadow: state: parent: none

	; A field of the font changed: keep ownership; a font the backend made
	; is updated, and the shown faces using it are shown again (also when
	; the backend keeps no font of its own, as on a terminal).
	on-change*: func [word old new][
		if system/view/debug? [
			face-trace "-- font on-change event --" reduce [
				"word :" word
				"old  :" type? get/any 'old
				"new  :" type? get/any 'new
			]
		]
		if find [state parent] word [exit]
		if ownable? :old [modify old 'owned none]
		if ownable? :new [modify new 'owned reduce [self word]]
		if all [block? state handle? first state] [
			system/view/platform/update-font self (index? word) - 1
		]
		update-font-faces self
	]
	on-deep-change*: func [owner word target action new index part][
		if all [
			not find [state parent] word
			not find [remove clear take] action
		][
			if block? state [system/view/platform/update-font self (index? in self word) - 1]
			update-font-faces self
		]
	]
]

para!: make object! [
	origin: padding: scroll: align: v-align: none
	wrap?: false
	parent: none

	; Every shown face that uses this para is updated and shown again.
	on-change*: func [word old new][
		if system/view/debug? [
			face-trace "-- para on-change event --" reduce [
				"word :" word
				"old  :" type? get/any 'old
				"new  :" type? get/any 'new
			]
		]
		if any [word = 'parent not block? parent] [exit]
		foreach face head parent [
			if all [object? :face same? self select face 'para] [
				system/reactivity/check/only face 'para
				system/view/platform/update-para face (index? word) - 1
				if all [block? face/state face/state/1] [show face]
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

	; The scroller of a face that has a widget is updated at once.
	on-change*: func [word old new][
		if all [object? parent face-handle? parent] [
			system/view/platform/update-scroller self (index? word) - 1
		]
	]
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

on-face-deep-change*: func [
	"Carries an edit of a series that a face owns to the backend"
	owner [object!] "The face"
	word "The face field that holds the series"
	target "The series at the first value concerned"
	action [word!] "The edit, reported before (insert) and after (inserted)"
	new [any-type!] "The value put in, or none"
	index [integer!] "0-based position of the first value concerned"
	part [integer!] "How many values are concerned"
	state "The face's state block"
	forced? [logic!] "A pending record replayed by show"
	/local platform faces face pos screen pending
][
	if all [system/view/debug? debug-info? owner] [
		face-trace "-- on-deep-change event --" reduce [
			"owner      :" owner/type
			"action     :" action
			"word       :" word
			"target type:" type? get/any 'target
			"new value  :" type? get/any 'new
			"index      :" index
			"part       :" part
			"auto-sync? :" system/view/auto-sync?
			"forced?    :" forced?
		]
	]
	unless all [block? state not find [state extra] word] [exit]
	if all [not forced? not system/view/auto-sync? owner/type <> 'screen] [
		; Deferred until the next show: the first edit of a field is
		; enough, as show sends the whole field, but every edit of these
		; four is replayed. The values about to leave are kept as they are
		; now (the draw block itself stays live).
		if all [
			not find [cleared removed taken] action
			any [
				not block? pending: pick state 3
				find [data options pane flags] word
				not find/skip next pending word 8
			]
		][
			if all [find [clear remove take] action word <> 'draw] [
				target: copy/part target part
				index: 0
			]
			unless block? pending [poke state 3 pending: make block! 28]
			append pending reduce [owner word target action :new index part state]
		]
		exit
	]
	unless word: in owner word [exit]
	state/2: state/2 or face-mask-bit word
	platform: system/view/platform
	either word = 'pane [
		case [
			action = 'moved [
				; Faces moved within the pane change nothing; faces that
				; came from elsewhere join this face.
				faces: copy/part at head target index + 1 part
				pos: true
				foreach face faces [
					either all [object? :face same? owner select face 'parent] [
						pos: false
					][
						if object? :face [face/parent: owner]
					]
				]
				if pos [platform/on-change-facet owner word target action :new index part]
			]
			find [remove clear take change] action [
				faces: copy/part target part
				either owner/type = 'screen [
					foreach face faces [
						if all [object? :face 'window = select face 'type] [
							close-window owner target face
						]
					]
				][
					foreach face faces [
						if object? :face [
							face/parent: none
							stop-reactor/deep face
							platform/destroy-view face false
						]
					]
				]
			]
			owner/type <> 'screen [
				if all [
					find [tab-panel window panel] owner/type
					find [inserted appended poked changed moved] action
				][
					foreach face copy/part at head target index + 1 part [
						unless all [object? :face word? select face 'type] [
							cause-error 'script 'face-type reduce [:face]
						]
						if owner/type = 'tab-panel [
							face/visible?: false
							face/parent: owner
						]
						if all [owner/type = 'window face/type = 'window] [
							cause-error 'script 'bad-window []
						]
						either forced? [show/with/nested face owner] [show/with face owner]
					]
				]
				platform/on-change-facet owner word target action :new index part
			]
		]
	][
		if owner/type <> 'screen [
			if all [word = 'text find [field text] owner/type] [
				set-quiet in owner 'data case [
					all [series? owner/text not empty? owner/text] [attempt/safer [load owner/text]]
					block? owner/options [select owner/options 'default]
					true [none]
				]
			]
			either all [word = 'data find [text-list drop-list drop-down] owner/type] [
				; An item of the list edited in place stands for its own
				; line of the list.
				if all [string? target block? owner/data pos: find/same/only head owner/data head target] [
					target: head target
					index: (index? pos) - 1
					part: 1
				]
				; Items that leave are reported before they go (the list
				; keeps its selection and scroll in range) and after, when
				; the list shows what is left; items put in are shown once
				; they are there.
				if any [
					string? target
					all [
						block? target
						same? head target head owner/data
						not find [insert append] action
					]
				][
					platform/on-change-facet owner word target action :new index part
				]
			][
				if any [not forced? word = 'data] [
					platform/on-change-facet owner word target action :new index part
				]
			]
		]
	]
	system/reactivity/check/only owner word
]

; A window leaves its screen: its reactions stop and its widget goes; a
; modal window gives their input back to the windows it had disabled.
close-window: func [
	screen [object!]
	faces [block!] "The screen's pane at the first window leaving"
	window [object!]
	/local modal? state pos face next-screen
][
	stop-reactor/deep window
	modal?: find-flag? window/flags 'modal
	state: window/state
	system/view/platform/destroy-view window either block? state [true = pick state 4] [false]
	unless modal? [exit]
	pos: find/same head faces window
	either all [pos 1 = length? head faces] [
		foreach next-screen system/view/screens [
			if all [block? next-screen/pane not empty? next-screen/pane] [
				face: last next-screen/pane
				face/enabled?: true
				unless system/view/auto-sync? [show face]
				break
			]
		]
	][
		unless pos [exit]
		forever [
			unless head? pos [pos: back pos]
			face: first pos
			if object? :face [
				face/enabled?: true
				unless system/view/auto-sync? [show face]
			]
			if any [head? pos all [object? :face find-flag? face/flags 'modal]] [break]
		]
	]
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
