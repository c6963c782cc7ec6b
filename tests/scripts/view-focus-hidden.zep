Zep [
	Title: "Focus skips the faces of hidden panels"
	Purpose: {A field inside a hidden panel is not visible: Tab and
	Shift-Tab pass over it, and take it again once the panel shows.}
]

link: func [parent children [block!]] [
	parent/pane: children
	foreach child children [child/parent: parent]
	parent
]
field: func [name] [make face! [type: 'field text: name flags: 'focusable]]
first-field: field "first"
inner-field: field "inner"
box: link make face! [type: 'panel text: "box" visible?: false] reduce [inner-field]
last-field: field "last"
window: link make face! [type: 'window text: "window"] reduce [first-field box last-field]

searches: [
	[select get-focusable next window/pane 'text]
	[select get-focusable/back find window/pane last-field 'text]
	[select get-focusable/back window/pane 'text]
]
expect ["last" "first" "first"] [collect [foreach search searches [keep do search]]]
box/visible?: true
expect ["inner" "inner" "first"] [collect [foreach search searches [keep do search]]]

; Tab itself, from the first field with the panel hidden and shown.
tab: func [from shift?] [
	window/selected: none
	system/view/awake make event! compose/deep [
		type: 'key-down key: #"^-" face: from flags: [(either shift? ['shift] [])]
	]
	window/selected/text
]
box/visible?: false
expect "last" [tab first-field false]
expect "first" [tab last-field true]
box/visible?: true
expect "inner" [tab first-field false]
expect "inner" [tab last-field true]
