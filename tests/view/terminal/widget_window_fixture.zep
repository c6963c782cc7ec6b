Zep [
	Title: "A window of two faces made through system/view/platform, for the terminal test"
	Purpose: {A click on OK and each key are shown in the status face; q
	closes the window, which ends the loop.}
]

platform: system/view/platform
platform/mouse-event?: true
show-face: func [face parent][
	face/state: reduce [
		platform/make-view face either parent [parent/state/1] [null-handle] 0 none false
	]
	face
]
win: make face! [type: 'window size: 30x3]
; A fullscreen window takes the alternate screen.
if get-env "FIXTURE_FULLSCREEN" [win/flags: 'fullscreen]
ok: make face! [type: 'base offset: 0x0 size: 8x1 text: "[ OK ]" color: 0.128.0]
status: make face! [type: 'base offset: 0x2 size: 30x1 text: "waiting" flags: 'focusable]
win/pane: reduce [ok status]
foreach [face parent] reduce [win none ok win status win] [show-face face parent]
platform/show-window win/state/1
; A line before the loop: the inline window goes below it, a fullscreen one
; still starts at the top of its screen.
print "before"
system/view/awake: func [event][
	switch event/type [
		click [
			if event/face = ok [
				status/text: "clicked OK"
				platform/update-view status
			]
		]
		key [
			status/text: rejoin ["key " event/key " to " either event/face = status ["status"] ["?"]]
			platform/update-view status
			if event/key = #"q" [platform/destroy-view win true]
		]
	]
	none
]
platform/do-event-loop false
print "DONE"
