Zep [
	Title: "A window of faces shown with view, for the terminal test"
	Purpose: {Each key makes the next change: the text of one face, the
	data of another, the size of a third, a face appended to the pane;
	the fifth key closes the window with unview. How many times the
	backend was asked to update or make a widget for each change is
	appended to the file named by VIEW_CALLS as "step updates makes".}
]

platform: system/view/platform
updates: makes: 0
backend-update: :platform/update-view
backend-make: :platform/make-view
platform/update-view: func [face][updates: updates + 1 backend-update face]
platform/make-view: func [face parent][makes: makes + 1 backend-make face parent]

greeting: make face! [type: 'text offset: 1x1 size: 20x1 text: "hello"]
number: make face! [type: 'text offset: 1x2 size: 20x1 text: "1"]
bar: make face! [type: 'base offset: 1x3 size: 5x1 color: 200.0.0]
win: make face! [type: 'window text: "demo" offset: 0x0 size: 30x7 pane: reduce [greeting number bar]]

step: 0
system/view/awake: func [event /with face /local before-updates before-makes][
	if event/type = 'key [
		step: step + 1
		before-updates: updates
		before-makes: makes
		switch step [
			1 [greeting/text: "changed"]
			2 [number/data: 42]
			3 [bar/size: 10x1]
			4 [append win/pane make face! [type: 'text offset: 1x5 size: 10x1 text: "added"]]
			5 [unview]
		]
		write/append to-file get-env "VIEW_CALLS" rejoin [
			step " " updates - before-updates " " makes - before-makes "^/"
		]
	]
	none
]
view win
print ["back from view, windows left:" length? select get-current-screen 'pane]
