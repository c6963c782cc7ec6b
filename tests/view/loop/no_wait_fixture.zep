Zep [
	Title: "A window shown without waiting, for the terminal test"
	Purpose: {view/no-wait shows the first window and returns it; the
	script goes on, printing while the window stays on the screen, and
	keeps it live with wait until a key closes it.}
]

closed?: false
win: make face! [
	type: 'window text: "no-wait" offset: 0x0 size: 30x3
	pane: reduce [make face! [type: 'text offset: 1x1 size: 24x1 text: "shown without waiting"]]
]
system/view/awake: func [event /with face][
	if event/type = 'key [closed?: true unview]
	none
]
shown: view/no-wait win
print ["view returned" shown/type]
until [wait 0.02 closed?]
print ["closed, windows left:" length? select get-current-screen 'pane]
