Zep [
	Title: "A script that runs the GUI event loop, for the terminal tests"
	Purpose: {Mouse reporting on, a timer, keys and clicks printed while
	the loop runs. Keys: q ends the loop, x quits with status 3, e makes
	the next frame raise an error, w waits (the loop stays live meanwhile),
	Ctrl-C is left to the loop.}
]

platform: system/view/platform
platform/mouse-event?: true
ticks: 0
boom: false
; One window, the focused widget: it gets the keys, the clicks, the size
; changes and, every 50 ms, a time event.
win: make face! [type: 'window size: 10x1 rate: 20]
win/state: reduce [platform/make-view win null-handle 0 none false]
platform/show-window win/state/1
system/view/awake: func [event] [
	if all [find [key key-down] event/type  event/key = #"^C"] [return none]
	switch event/type [
		time [
			ticks: ticks + 1
			if ticks = 3 [print "READY"]
		]
		key-down [
			print ["KEY" mold event/key]
			switch event/key [
				#"q" [platform/exit-event-loop]
				#"x" [quit/return 3]
				#"e" [boom: true]
				#"w" [wait 1 print "WAITED"]
			]
		]
		down [print ["DOWN" event/offset]]
		up [print ["UP" event/offset]]
		wheel [print ["WHEEL" event/picked]]
		resize [print ["RESIZE" event/offset]]
	]
	'done
]
platform/do-event-loop false
print "DONE"
