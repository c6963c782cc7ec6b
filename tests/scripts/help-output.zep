Zep [
	Title: "Help output for a table of values, at two console widths"
]

; Fixtures: a function with typed arguments, refinements and a return
; entry, an object, a map, and words for a search with several hits.
area: func [
	"Computes the area of a rectangle, optionally scaled by a factor given in percent of the original size"
	width [integer! float!] "Width of the rectangle"
	'height [integer!]
	/scale "Scale the area"
		factor [number!] "Factor in percent"
	/round
	return: [number!] "The area"
][
	width * height
]
shape: context [name: "square" sides: 4 corners: [0x0 0x1 1x1 1x0] kind: 'polygon]
sizes: make map! [small 1 "medium" 2.5 large [10 20 30 40 50 60 70 80 90 100 110 120 130 140 150 160]]
zz-probe-one: 1
zz-probe-two: "two"
zz-probe-three: func ["Third of the probes, with a doc string long enough to be cut at the narrower width"] []
greeting: "hello"
; An object holding the help buffer itself: its value column stays empty.
holder: context [buffer: help-ctx/output-buffer count: 1]
; A doc string of several lines keeps its row on one line.
notes: context [step: func ["Takes one step^/and then another"] [] size: 2]

; The whole table at one width; at the other the cases whose lines are cut
; at the narrower one.
cases: [
	[help-string]
	[help-string prin]
	[help-string append]
	[help-string +]
	[help-string area]
	[help-string logic!]
	[help-string shape]
	[help-string holder]
	[help-string notes]
	[help-string sizes]
	[help-string greeting]
	[help-string no-such-word-here]
	[help-string zz-probe]
	[help-string 42]
]
foreach [width table] reduce [
	60 cases
	100 [[help-string sizes] [help-string zz-probe]]
][
	system/console/size: to pair! reduce [width 40]
	print ["=== width" width]
	foreach case-code table [
		print ["---" mold case-code]
		print do case-code
	]
]
