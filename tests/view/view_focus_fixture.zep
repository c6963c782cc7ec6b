Zep [
	Title: "A form for the terminal test: a field and a button under Tab focus"
	Purpose: {The two lines below the form show what the actors saw: the
	face that took the focus, and the button's clicks (by Enter or by the
	mouse) with the field's text. Esc closes the window, which ends view.}
]

system/view/platform/mouse-event?: true
clicks: 0
focus-line: make face! [type: 'base offset: 0x1 size: 30x1 text: "focus: -"]
click-line: make face! [type: 'base offset: 0x2 size: 30x1 text: "clicks: 0"]
name: make face! [type: 'field offset: 0x0 size: 12x1 text: "" flags: 'focusable]
ok: make face! [type: 'button offset: 14x0 size: 6x1 text: "OK" flags: 'focusable]
name/actors: make object! [
	on-focus: func [face event] [focus-line/text: "focus: name" none]
]
ok/actors: make object! [
	on-focus: func [face event] [focus-line/text: "focus: ok" none]
	on-click: func [face event] [
		clicks: clicks + 1
		click-line/text: rejoin ["clicks: " clicks " name: " name/text]
		none
	]
]
view make face! [
	type: 'window text: "form" size: 30x3 offset: 0x0
	pane: reduce [name ok focus-line click-line]
]
print "DONE"
