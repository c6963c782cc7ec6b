Zep [
	Title: "Showing and closing windows"
	Purpose: {
		The face and window vocabulary of the view engine: show turns a
		face tree into backend widgets and keeps it in step, view shows a
		window and runs the event loop, unview closes windows; with them
		the small helpers that centre, make, dump, walk and inspect faces,
		the requesters and alert.
	}
]

; The faces whose change mask was set while nested shows ran; the
; outermost show applies them with one update-view.
do bind [
	set 'show func [
		"Makes widgets for a face tree, or brings shown faces up to date"
		face [object! block!] "A face, or a block of faces (and words holding faces)"
		/with "Links the face to its parent face"
			parent [object!]
		/force "Makes a face that is not linked to a window"
		/nested "Shown as part of its parent's group"
		/local group? state records handle parent-handle new? item result
	][
		if block? face [
			result: true
			foreach item face [
				if word? :item [item: get :item]
				unless object? :item [cause-error 'script 'face-type reduce [:item]]
				result: show item
			]
			return result
		]
		group?: to logic! any [nested face/pane]
		if all [group? not nested] [flush-changed]
		if debug-info? face [print ["show:" face/type " with?:" to logic! with]]
		either all [block? state: face/state state/1] [
			new?: false
			if all [block? state/3 not empty? state/3] [
				records: copy state/3
				clear state/3
				foreach [owner word target action new index part record-state] records [
					on-face-deep-change* owner word target action :new index part record-state true
				]
				clear records
			]
			if state/2 <> 0 [
				either all [group? face/type <> 'screen] [
					unless find/same changed face [append changed face]
				][
					system/view/platform/update-view face
				]
			]
		][
			new?: true
			either face/type = 'screen [
				face/state: reduce [none 0 none false]
			][
				unless any [with force face/type = 'window] [
					cause-error 'script 'not-linked []
				]
				if ownable? face/extra [modify face/extra 'owned none]
				if all [object? face/actors in face/actors 'on-create] [
					do-safe [face/actors/on-create face none]
				]
				parent-handle: any [all [with block? parent/state parent/state/1] null-handle]
				handle: system/view/platform/make-view face parent-handle
				if with [face/parent: parent]
				face/state: reduce [handle 0 none false]
				link-sub-to-parent face 'para none face/para
				link-sub-to-parent face 'font none face/font
				if face/type = 'tab-panel [link-tabs-to-parent face]
				if face/type = 'window [open-window face]
			]
		]
		if block? face/pane [
			foreach item face/pane [
				unless face? :item [cause-error 'script 'face-type reduce [:item]]
				show/with/nested item face
				unless face/state [return false]
			]
			unless nested [
				flush-changed
				if face/type <> 'screen [system/view/platform/refresh-window face/state/1]
			]
		]
		if all [new? object? face/actors in face/actors 'on-created] [
			do-safe [face/actors/on-created face none]
		]
		if all [face/type = 'window face/visible? block? face/state] [
			system/view/platform/show-window face/state/1
		]
		true
	]

	changed: make block! 20

	flush-changed: func [/local faces][
		unless empty? changed [
			faces: copy changed
			clear changed
			system/view/platform/update-view faces
		]
	]

	; A new window joins the current screen; a modal one first disables
	; every window already there.
	open-window: func [window [object!] /local screen][
		screen: get-current-screen
		window/parent: screen
		if find-flag? window/flags 'modal [
			foreach face screen/pane [
				face/enabled?: false
				unless system/view/auto-sync? [show face]
			]
		]
		append screen/pane window
	]
] context [changed: flush-changed: open-window: none]

view: func [
	"Shows a window face, or one laid out from a VID block, and runs the event loop"
	spec [block! object!] "A window face, or a VID block"
	/tight "Lays the VID block out with no origin and no spacing"
	/options "Sets fields of the window face"
		opts [block!]
	/flags "Adds flags to the window face"
		flgs [block! word!]
	/no-wait "Shows the window and returns it at once"
	/no-sync "Changes to faces wait for an explicit show"
	/local saved-sync face values result
][
	unless system/view/screens [system/view/platform/init]
	saved-sync: system/view/auto-sync?
	if no-sync [system/view/auto-sync?: false]
	face: either block? spec [either tight [layout/tight spec] [layout spec]] [spec]
	unless face/type = 'window [cause-error 'script 'not-window []]
	if options [
		values: make object! opts
		foreach word words-of values [
			if in face word [set/any in face word get/any in values word]
		]
	]
	if flags [
		face/flags: either face/flags [
			union to block! face/flags to block! flgs
		][
			flgs
		]
	]
	unless face/text [face/text: copy "Zep: untitled"]
	unless face/offset [center-face/with face get-current-screen]
	unless show face [
		system/view/auto-sync?: saved-sync
		exit
	]
	either no-wait [
		do-events/no-wait
		result: face
	][
		do-events
	]
	system/view/auto-sync?: saved-sync
	either no-wait [result] [exit]
]

unview: func [
	"Closes the top-most window, every window, or one window"
	/all "Closes every window of the current screen"
	/only "Closes the given window"
		face [object!]
	/local pane pos
][
	if system/view/debug? [print ["unview: all:" to logic! all "only:" to logic! only]]
	unless block? system/view/screens [exit]
	; A window given with /only is looked for among its screen's windows,
	; anything else among the current screen's.
	pane: either either only ['window = face/type] [false] [
		if object? face/parent [face/parent/pane]
	][
		select get-current-screen 'pane
	]
	if any [not block? pane empty? pane] [exit]
	case [
		only [if pos: find/same pane face [remove pos]]
		all [until [remove back tail pane empty? pane]]
		true [remove back tail pane]
	]
]

center-face: func [
	"Centres a face in its parent"
	face [object!]
	/x "Only horizontally"
	/y "Only vertically"
	/with "Centres it in another face"
		parent [object!]
	/local pos
][
	unless with [parent: face/parent]
	unless object? :parent [
		print "CENTER-FACE: face has no parent!"
		return face
	]
	pos: parent/size - face/size / 2
	case [
		any [x y] [
			if x [face/offset: as-pair pos/x either face/offset [face/offset/y] [0]]
			if y [face/offset: as-pair either face/offset [face/offset/x] [0] pos/y]
		]
		true [face/offset: pos]
	]
	if all [face/type = 'window parent/offset] [face/offset: face/offset + parent/offset]
	face
]

make-face: func [
	"Makes a face from a VID style"
	style [word!] "The style's name"
	/spec "VID options for the face"
		blk [block!]
	/offset "The face's offset"
		xy [pair!]
	/size "The face's size"
		wh [pair!]
	/local vid model face reactors init
][
	vid: system/view/VID
	unless all [
		object? vid
		model: select vid/styles style
	][
		; cause-error evaluates its arguments: the name goes as a lit-word.
		cause-error 'script 'face-type reduce [to lit-word! style]
	]
	face: make face! copy/deep select model 'template
	unless spec [blk: make block! 0]
	reactors: make block! 20
	vid/fetch-options/no-skip face copy vid/opts-proto model blk make block! 20 reactors false
	if block? init: select model 'init [do bind init face]
	vid/process-reactors reactors
	face/offset: any [xy face/offset 0x0]
	if size [face/size: wh]
	face
]

; The indentation of dump-face, one level of four blanks per depth.
dump-face-indent: make string! 40

dump-face: func [
	"Prints a face tree, one line per face"
	face [object!]
][
	print rejoin [dump-face-indent form reduce [
		"Type:" face/type
		"Style:" either block? face/options [select face/options 'style] [none]
		"Offset:" face/offset
		"Size:" face/size
		"Color:" face/color
		"Text:" either face/text [copy/part mold face/text 20] [none]
	]]
	if block? face/pane [
		append dump-face-indent "    "
		foreach child face/pane [dump-face child]
		clear skip tail dump-face-indent -4
	]
	face
]

get-scroller: func [
	"A new scroller of a face"
	face [object!]
	orientation [word!] "vertical or horizontal"
][
	make scroller! [
		position: page-size: min-size: max-size: 1
		parent: face
		vertical?: orientation = 'vertical
	]
]

get-face-pane: func [
	"The faces inside a face: for a tab panel those of the selected page"
	face [object!]
	/local page
][
	either face/type = 'tab-panel [
		all [
			block? face/pane
			integer? face/selected
			object? page: pick face/pane face/selected
			page/pane
		]
	][
		face/pane
	]
]

request-font: func [
	"Asks for a font"
	/font "The font to start from"
		ft [object!]
	/mono "Fixed-width fonts only"
][
	system/view/platform/request-font make font! [] ft true = mono
]

request-file: func [
	"Asks for a file name"
	/title "The requester's title"
		text [string!]
	/file "The file to start from"
		name [string! file!]
	/filter "Patterns of the files listed"
		list [block!]
	/save "For writing"
	/multi "Several files may be chosen"
][
	system/view/platform/request-file text name list true = save true = multi
]

request-dir: func [
	"Asks for a folder name"
	/title "The requester's title"
		text [string!]
	/dir "The folder to start from"
		name [string! file!]
	/filter "Patterns of the folders listed"
		list [block!]
	/keep "Keeps the folder for the next request"
	/multi "Several folders may be chosen"
][
	system/view/platform/request-dir text name list true = keep true = multi
]

foreach-face: func [
	"Evaluates the body for every face of a face tree, depth first"
	face [object!] "The root; its own body is not evaluated for it"
	body [block! function!] "A block sees the visited face as FACE; a function gets it"
	/with "Only faces for which the filter yields true"
		spec [block! none!]
	/post "Visits the children before their parent"
	/sub post? "Internal: a nested walk"
	/local exec pos
][
	unless block? face/pane [exit]
	; The body and filter see this function's FACE, which each call sets
	; to the face it visits. The walk keeps its place in a local of its
	; own: a loop word would be rebound by the nested walks.
	unless sub [
		post?: to logic! post
		if block? spec [bind spec 'face]
		if block? :body [bind body 'face]
	]
	exec: [either block? :body [do body] [body face]]
	pos: face/pane
	while [not tail? pos] [
		face: first pos
		unless post? [either block? spec [if do spec [try exec]] [try exec]]
		if block? face/pane [foreach-face/with/sub face :body spec post?]
		face: first pos
		if post? [either block? spec [if do spec [try exec]] [try exec]]
		pos: next pos
	]
]

alert: func [
	"Shows a message in a modal window and waits until it is closed"
	msg [string! block!]
][
	if block? msg [msg: form reduce msg]
	; As wide as the message, in cells: at least 25 (the width of a
	; short message's window), at most what an 80-column terminal shows.
	view/flags compose/deep [
		title "Message"
		below center
		text (max 25 min 76 length? msg) (msg) center
		button focus "OK" [unview] on-key [
			if find [#"^M" #"^[" #" " #"^O"] event/key [unview]
		]
	] 'modal
]
