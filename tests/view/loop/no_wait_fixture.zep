Zep [
	Title: "A window shown without waiting, for the terminal test"
	Purpose: {view/no-wait shows the first window and returns it; the
	script goes on, printing while the window stays on the screen, and
	keeps it live with wait until Enter closes it: the faces the script
	and a timer change while it waits, and the keys typed into its field,
	show at once.}
]

closed?: false
passes: ticks: 0
win: make face! [
	type: 'window text: "no-wait" offset: 0x0 size: 30x4
	pane: reduce [
		make face! [type: 'text offset: 1x1 size: 24x1 text: "shown without waiting"]
		make face! [type: 'field offset: 1x2 size: 10x1 text: "" flags: 'focusable]
		passes-face: make face! [type: 'text offset: 12x2 size: 8x1 text: "pass 0"]
		ticks-face: make face! [type: 'text offset: 21x2 size: 8x1 text: "tick 0" rate: 20]
	]
]
system/view/awake: func [event /with face][
	if all [event/type = 'key event/key = #"^M"] [closed?: true unview]
	if event/type = 'time [
		ticks: ticks + 1
		ticks-face/text: rejoin ["tick " ticks]
	]
	none
]
shown: view/no-wait win
print ["view returned" shown/type]
until [
	wait 0.02
	passes: passes + 1
	passes-face/text: rejoin ["pass " passes]
	closed?
]
print ["closed, windows left:" length? select get-current-screen 'pane]
