Zep [
	Title: "A small form of widgets in the event loop, for the terminal test"
	Purpose: {Two fields, a check box, a radio pair, a text list and OK and
	Cancel buttons, a Hi button that fills a progress bar, a group box,
	shown inline. OK (a click, or space while it has the
	focus) ends the loop and prints the faces' fields; Cancel ends it too.}
]

platform: system/view/platform
platform/mouse-event?: true
changes: 0
his: 0
show-tree: func [face parent /local handle][
	handle: platform/make-view face either parent [parent/state/1] [null-handle]
	face/state: reduce [handle 0 none false]
	if block? face/pane [foreach child face/pane [show-tree child face]]
	face
]
win: make face! [type: 'window size: 40x8 pane: reduce [
	name: make face! [type: 'field offset: 0x0 size: 12x1 flags: 'focusable color: 0.0.128 options: [hint "name"]]
	secret: make face! [type: 'field offset: 14x0 size: 8x1 flags: [focusable password] color: 0.0.128]
	agree: make face! [type: 'check text: "Agree" offset: 0x2 size: 10x1 flags: 'focusable]
	pick1: make face! [type: 'radio text: "Tea" offset: 0x3 size: 8x1 data: true]
	pick2: make face! [type: 'radio text: "Coffee" offset: 0x4 size: 10x1]
	list: make face! [type: 'text-list offset: 14x2 size: 8x3 flags: 'focusable
		data: ["red" "green" "blue" "black"]]
	hi: make face! [type: 'button text: "Hi" offset: 0x6 size: 4x1 flags: 'focusable]
	bar: make face! [type: 'progress offset: 0x7 size: 12x1 data: 0.25]
	frame: make face! [type: 'group-box text: "Box" offset: 26x0 size: 10x4
		options: [border-corners: round border-color: 255.0.0]]
	ok: make face! [type: 'button text: " OK " offset: 26x6 size: 4x1 flags: 'focusable]
	cancel: make face! [type: 'button text: "Cancel" offset: 32x6 size: 6x1 flags: 'focusable]
]]
foreach face win/pane [face/parent: win]
show-tree win none
platform/show-window win/state/1
system/view/awake: func [event /local face] [
	face: event/face
	if all [event/type = 'change face/type = 'field] [changes: changes + 1]
	if event/type = 'click [
		if same? face hi [
			his: his + 1
			bar/data: his / 2
			platform/update-view bar
		]
		if same? face ok [
			platform/exit-event-loop
			print ["NAME" mold name/text "SECRET" mold secret/text "AGREE" agree/data]
			print ["TEA" pick1/data "COFFEE" pick2/data "LIST" list/selected "CHANGES" changes "HI" his]
		]
		if same? face cancel [platform/exit-event-loop print "CANCELLED"]
	]
	none
]
print "FORM"
platform/do-event-loop false
print "DONE"
