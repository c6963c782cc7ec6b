Zep [
	Title: "A window shown without waiting, for the terminal test"
	Purpose: {view/no-wait shows the first window and returns it; the
	script goes on, printing while the window stays on the screen, and
	keeps it live with wait, keys typed into its field showing at once,
	until Enter closes it.}
]

closed?: false
win: make face! [
	type: 'window text: "no-wait" offset: 0x0 size: 30x4
	pane: reduce [
		make face! [type: 'text offset: 1x1 size: 24x1 text: "shown without waiting"]
		make face! [type: 'field offset: 1x2 size: 10x1 text: "" flags: 'focusable]
	]
]
system/view/awake: func [event /with face][
	if all [event/type = 'key event/key = #"^M"] [closed?: true unview]
	none
]
shown: view/no-wait win
print ["view returned" shown/type]
until [wait 0.02 closed?]
print ["closed, windows left:" length? select get-current-screen 'pane]
