Zep [
	Title: "Platform glue and the draw entry"
	Purpose: {
		The four functions of the backend object written in the language:
		init (screens, metrics, default fonts and the backend's own
		initialisation), get-current-screen, all-windows-closed? and
		refresh-screens; and the global draw.
	}
]

; The colour words faces and draw blocks use; alpha 255 is transparent.
white: 255.255.255
transparent: 0.0.0.255

context [
	; A screen face as the backend reports it.
	make-screen: func [xy wh scale handle][
		make face! [
			type: 'screen
			offset: xy
			size: wh
			data: scale
			pane: make block! 4
			state: reduce [handle 0 none reduce [1]]
		]
	]

	; The default font names per platform: the first row whose platform
	; word matches and whose version test (none: any version) holds.
	font-table: [
		Windows 6.0.0 ["Consolas" "Segoe UI" "Times New Roman"]
		Windows none ["Courier New" "Tahoma" "Times New Roman"]
		macOS 10.11.0 ["SF Mono" "San Francisco" "Times"]
		macOS 10.10.0 ["Menlo" "Helvetica Neue" "Times"]
		macOS none ["Menlo" "Lucida Grande" "Times"]
		Linux none ["Monospace" "DejaVu Sans" "Times New Roman"]
		Android none ["Roboto Mono" "Roboto" "Noto Serif"]
	]

	default-fonts: func [/local version row][
		version: system/view/platform/version
		row: font-table
		; The rows of this platform, each taken by find in the first column.
		while [row: find/skip row system/platform 3] [
			if any [
				row/2 = 'none
				all [tuple? version version >= row/2]
			][
				return row/3
			]
			row: skip row 3
		]
		[none none none]
	]

	platform: system/view/platform

	platform/init: func [
		"Starts the view engine: screens, metrics, default fonts and the backend"
		/local metrics fonts names
	][
		; The backend started itself when start-up installed its routines
		; (version, colour depth, buffers, collector hook), before this.
		system/view/screens: make block! 6
		metrics: system/view/metrics
		put metrics/paddings 'check copy [2x0 0x0]
		put metrics/paddings 'radio copy [2x0 0x0]
		put metrics/colors 'tab-panel white
		append system/view/screens make-screen
			0x0
			system/view/platform/get-screen-size 0
			none
			system/view/platform/make-null-handle
		names: default-fonts
		fonts: system/view/fonts
		fonts/fixed: names/1
		fonts/sans-serif: names/2
		fonts/serif: names/3
		set 'font-fixed names/1
		set 'font-sans-serif names/2
		set 'font-serif names/3
		exit
	]

	platform/get-current-screen: func [
		"The handle of the current screen"
	][
		all [
			block? system/view/screens
			object? first system/view/screens
			block? system/view/screens/1/state
			first system/view/screens/1/state
		]
	]

	platform/all-windows-closed?: func [
		"Whether no screen has a window open"
		/local screen
	][
		foreach screen any [system/view/screens []][
			if all [object? :screen block? screen/pane not empty? screen/pane] [return false]
		]
		true
	]

	platform/refresh-screens: func [
		"Brings the screen faces in line with the screens the backend reports"
		/local screens cursor record pos screen size first-screen old new moved window
	][
		screens: system/view/screens
		cursor: screens
		; Each record: offset, size in the backend's units, scale, handle.
		foreach record system/view/platform/fetch-all-screens [
			size: to pair! record/2 / record/3
			pos: cursor
			while [all [not tail? pos record/4 <> first pos/1/state]] [pos: next pos]
			either tail? pos [
				insert cursor make-screen record/1 size record/3 record/4
			][
				screen: first pos
				remove pos
				insert cursor screen
				screen/offset: record/1
				screen/size: size
				screen/data: record/3
				screen/state/1: record/4
			]
			cursor: next cursor
		]
		; The screens no longer reported hand their windows to the first.
		unless any [tail? cursor head? cursor][
			first-screen: first screens
			foreach screen cursor [
				old: screen/pane
				new: first-screen/pane
				foreach window head old [set-quiet in window 'parent first-screen]
				moved: (index? old) - 1
				insert new copy/part head old old
				set-quiet in first-screen 'pane skip new moved
				append new copy old
				modify old 'owned none
				clear head old
			]
			clear cursor
		]
		exit
	]

	set 'draw func [
		"Draws scalable vector graphics to an image"
		image [image! pair!] "Image or size for an image"
		cmd [block!] "Draw commands"
		/transparent "Make a transparent image, if pair! spec is used"
	][
		if pair? image [
			image: either transparent [
				make image! reduce [image system/words/transparent]
			][
				make image! image
			]
		]
		system/view/platform/draw-image image cmd
		image
	]
]
