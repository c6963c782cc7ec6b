Zep [
	Title: "The way out while a window shown without waiting is on the screen"
	Purpose: {The script shows a window without waiting, prints under it,
	then fails with an error (FIXTURE_FAULT=error) or a throw nothing
	catches (FIXTURE_FAULT=throw), quits (FIXTURE_FAULT=quit), waits for
Ctrl-C (FIXTURE_FAULT=wait) or ends.
	FIXTURE_FULLSCREEN puts the window on the alternate screen. The
	terminal must be given back before a report is written, so that the
	whole report stays on the normal screen.}
]

win: make face! [
	type: 'window text: "failing" offset: 0x0 size: 30x3
	pane: reduce [make face! [type: 'text offset: 1x1 size: 24x1 text: "the window before it"]]
]
if get-env "FIXTURE_FULLSCREEN" [win/flags: 'fullscreen]
view/no-wait win
print "printed under the window"
fault: get-env "FIXTURE_FAULT"
if fault = "error" [1 / 0]
if fault = "throw" [throw 1]
if fault = "quit" [quit/return 3]
if fault = "wait" [forever [wait 0.02]]
print "script ends"
