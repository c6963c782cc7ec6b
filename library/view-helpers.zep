Zep [
	Title: "View helper functions"
	Purpose: {
		Colour parsing, box geometry, event injection, the face test, the
		current screen and text measuring. The measuring functions ask the
		backend: size-text and text-box-metrics of system/view/platform,
		whose query codes are 0 caret to offset (6 its lower edge),
		1 offset to caret, 5 offset to character, 2 line height, 3 text
		size, 4 line count.
	}
]

hex-to-rgb: func [
	"Converts a color in hex format to a tuple value; returns NONE if it fails"
	hex [issue!] "Accepts #rgb, #rrggbb, #rrggbbaa"
	return: [tuple! none!]
	/local text bytes digit char
][
	text: form hex
	switch/default length? text [
		3 [
			bytes: make binary! 3
			foreach char uppercase text [
				digit: (to integer! char) - either char >= #"A" [55] [48]
				; A digit that is not hexadecimal gives no colour.
				if any [digit < 0 digit > 15] [return none]
				append bytes 17 * digit
			]
			to tuple! bytes
		]
		6 [all [bytes: debase/base text 16 to tuple! bytes]]
		8 [all [bytes: debase/base text 16 to tuple! bytes]]
	][none]
]

within?: func [
	"Return TRUE if the point is within the rectangle bounds"
	point [planar!] "XY position"
	offset [planar!] "Offset of area"
	size [planar!] "Size of area"
	return: [logic!]
][
	to logic! all [
		offset/x <= point/x
		point/x < (offset/x + size/x)
		offset/y <= point/y
		point/y < (offset/y + size/y)
	]
]

overlap?: func [
	"Return TRUE if the two faces bounding boxes are overlapping"
	A [object!] "First face"
	B [object!] "Second face"
	return: [logic!] "TRUE if overlapping"
	/local A1 A2 B1 B2
][
	A1: A/offset
	A2: A1 + A/size
	B1: B/offset
	B2: B1 + B/size
	to logic! all [A1/x < B2/x B1/x < A2/x A1/y < B2/y B1/y < A2/y]
]

distance?: func [
	"Returns the distance between 2 points or face centers"
	A [object! planar!] "First face or point"
	B [object! planar!] "Second face or point"
	return: [float!] "Distance between them"
	/local d
][
	; Doubled coordinates keep the centre of an odd size exact.
	A: either object? A [A/offset * 2 + A/size] [A * 2]
	B: either object? B [B/offset * 2 + B/size] [B * 2]
	d: B - A
	(square-root (d/x * d/x) + (d/y * d/y)) / 2
]

send-event: func [
	"Sends an event to the backend, unless its face or an ancestor is disabled"
	evt [event! block!] "An event, or the spec of one"
	/no-wait "Queue it rather than handle it at once"
	return: [logic!]
	/local face
][
	if block? evt [evt: make event! evt]
	unless find [minimize maximize restore] evt/type [
		face: evt/face
		while [object? face] [
			if false = select face 'enabled? [return false]
			face: select face 'parent
		]
	]
	send-event-os evt to logic! no-wait
]

face?: func [
	"Returns TRUE if the value is a face"
	value [any-type!]
	return: [logic!]
][
	to logic! all [
		object? :value
		any [
			(class-of value) = class-of face!
			empty? exclude [type offset size parent pane state para font actors] words-of value
		]
	]
]

get-current-screen: func [
	"Returns the face of the current screen"
	/local handle screen
][
	handle: system/view/platform/get-current-screen
	foreach screen system/view/screens [
		if all [block? screen/state handle = first screen/state] [return screen]
	]
	none
]

size-text: func [
	"Returns the size of the text of a face, or of the given text, in cells"
	face [object!]
	/with "Measures this text instead of the face's"
		text [string!]
	return: [point2D! none!]
][
	either face/type = 'rich-text [
		system/view/platform/text-box-metrics face 0 3
	][
		system/view/platform/size-text face text
	]
]

caret-to-offset: func [
	"Returns the offset of the caret at an index of a rich-text face's text"
	face [object!]
	pos [integer!] "Caret index"
	/lower "The lower edge of the caret rather than its top"
	return: [point2D!]
][
	system/view/platform/text-box-metrics face pos either lower [6] [0]
]

offset-to-caret: func [
	"Returns the caret index nearest to an offset in a rich-text face"
	face [object!]
	pt [planar!]
	return: [integer!]
][
	system/view/platform/text-box-metrics face pt 1
]

offset-to-char: func [
	"Returns the index of the character at an offset in a rich-text face"
	face [object!]
	pt [planar!]
	return: [integer!]
][
	system/view/platform/text-box-metrics face pt 5
]
