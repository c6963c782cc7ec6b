Zep [
	Title: "A rate timer while keys arrive, for the terminal test"
	Purpose: {A face with rate 10 (every 100 ms) counts its time events
	while the test types keys without pause; after 1.5 s the window
	closes and the counts are printed.}
]

ticks: keys: 0
started: none
clock: does [to integer! 1000 * to float! difference now/precise started]
counter: make face! [
	type: 'text offset: 1x1 size: 20x1 text: "ticks 0" rate: 10
	actors: make object! [
		on-time: func [face event][
			ticks: ticks + 1
			face/text: rejoin ["ticks " ticks]
			if clock >= 1500 [unview]
		]
	]
]
win: make face! [type: 'window text: "timer" offset: 0x0 size: 30x3 pane: reduce [counter]]
; Keys reach no face here (nothing takes the focus): they are counted
; before the dispatch.
dispatch: :system/view/awake
system/view/awake: func [event /with face][
	if event/type = 'key [keys: keys + 1]
	either with [dispatch/with event face] [dispatch event]
]
started: now/precise
view win
print ["ticks" ticks "ms" clock "keys" keys]
