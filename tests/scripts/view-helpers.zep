Zep [
	Title: "View helpers: colours, box geometry, the face test, send-event"
]

; Colours: 3 digits scale by 17, 6 and 8 digits are bytes; other lengths
; and digits that are not hexadecimal give none.
foreach [hex colour] reduce [
	#F80 255.136.0
	#f80 255.136.0
	#000 0.0.0
	#ff8000 255.128.0
	#FF8000 255.128.0
	#ff800080 255.128.0.128
	#ff80 none
	#f none
	#ff80001 none
	#F8G none
	#ff80zz none
	#ff8000zz none
][
	expect colour compose [hex-to-rgb (hex)]
]
expect-error 'script 'expect-arg [hex-to-rgb "#fff"]

; Boxes: the left and top edges are inside, the right and bottom are not;
; boxes that only touch do not overlap.
box: func [xy wh] [make face! [offset: xy size: wh]]
foreach [point offset size inside] reduce [
	0x0 0x0 10x10 true
	9x9 0x0 10x10 true
	10x10 0x0 10x10 false
	10x0 0x0 10x10 false
	0x10 0x0 10x10 false
	-1x5 0x0 10x10 false
	5x5 (make point2D! [4.5 4.5]) 1x1 true
	(make point2D! [5.5 5.0]) 5x5 (make point2D! [0.5 1.0]) false
][
	expect inside compose [within? (point) (offset) (size)]
]
foreach [a-offset a-size b-offset b-size overlapping] reduce [
	0x0 10x10 10x0 10x10 false
	0x0 10x10 9x0 10x10 true
	0x0 10x10 0x10 10x10 false
	0x0 10x10 9x9 10x10 true
	5x5 2x2 0x0 10x10 true
	0x0 0x0 0x0 10x10 false
][
	expect overlapping compose [overlap? box (a-offset) (a-size) box (b-offset) (b-size)]
	expect overlapping compose [overlap? box (b-offset) (b-size) box (a-offset) (a-size)]
]
; Faces count from their centres, kept exact for odd sizes.
expect 4.0 [distance? box 0x0 3x3 box 4x0 3x3]
expect 5.0 [distance? 0x0 3x4]
expect 5.0 [distance? 3x4 0x0]
expect 1.5 [distance? box 1x0 1x2 0x1]
expect 0.0 [distance? 2x2 2x2]

; The face test: made from face!, or any object with the nine face fields.
expect true [face? make face! []]
expect true [face? make object! [type: offset: size: parent: pane: state: para: font: actors: none]]
expect true [face? make object! [extra: 1 type: offset: size: parent: pane: state: para: font: actors: none]]
expect false [face? make object! [type: offset: size: parent: pane: state: para: font: none]]
expect false [face? 42]
expect false [face? none]
expect false [face? ()]

; send-event: a disabled face, or a disabled ancestor, keeps the event
; from the backend; minimize, maximize and restore always go through.
sent: copy []
send-event-os: func [event queued?] [append sent reduce [event/type queued?] true]
window: make face! [type: 'window enabled?: false]
panel: make face! [type: 'panel]
panel/parent: window
button: make face! [type: 'button]
button/parent: panel
expect false [send-event [type: 'click face: button]]
expect true [send-event [type: 'restore face: window]]
expect true [send-event/no-wait make event! [type: 'minimize face: button]]
expect reduce [quote restore false quote minimize true] [sent]
window/enabled?: true
expect true [send-event [type: 'click face: button]]
button/enabled?: false
expect false [send-event [type: 'click face: button]]
expect true [send-event [type: 'click]]
expect [restore minimize click click] [extract sent 2]
expect reduce [false true false false] [extract next sent 2]
; A face's send goes the same way (its message becomes the event type).
button/enabled?: true
send button 'down
expect 'down [pick tail sent -2]
