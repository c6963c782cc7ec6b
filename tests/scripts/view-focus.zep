Zep [
	Title: "Focus and the default handlers: Tab, Enter, field syncing, dragging, reactions"
	Purpose: {Face trees are linked by hand and events made with make
	event!; the faces are not shown, so focus moves show as the window's
	selected face.}
]

link: func [parent children [block!]] [
	parent/pane: children
	foreach child children [child/parent: parent]
	parent
]
face: func [kind name /flags flag /local made] [
	made: make face! [type: kind text: name]
	if flags [made/flags: flag]
	made
]
; A window: a label, a field, a panel holding a field and a label, a
; hidden and a disabled field, a button.
label: face 'text "label"
field1: face/flags 'field "field1" 'focusable
field2: face/flags 'field "field2" [focusable]
inner: face 'text "inner"
panel: link face 'panel "panel" reduce [field2 inner]
hidden: make face! [type: 'field text: "hidden" flags: 'focusable visible?: false]
disabled: make face! [type: 'field text: "disabled" flags: 'focusable enabled?: false]
button: face/flags 'button "button" [resize focusable]
window: link face 'window "window" reduce [label field1 panel hidden disabled button]
window/pane: head window/pane

key: func [target shift?] [
	make event! compose/deep [
		type: 'key-down key: #"^-" face: target flags: [(either shift? ['shift] [])]
	]
]
tab: func [from shift? /local answer] [
	window/selected: none
	set/any 'answer system/view/awake key from shift?
	if unset? :answer [answer: none]
	reduce [answer all [window/selected window/selected/text]]
]
; Tab and Shift-Tab from each face: the face that gets the focus (none:
; the focus stays).
foreach [from shift? focused] reduce [
	field1 false "field2"
	field2 false "button"
	inner false "button"
	button false "field1"
	label false "field1"
	field1 true "button"
	button true "field2"
	field2 true "field1"
	label true none
	panel false "field2"
	window false "field1"
][
	expect reduce [quote stop focused] compose [tab (from) (shift?)]
]
; The options next and prev come before the search.
field1/options: reduce ['next button 'prev panel]
expect ["button"] [next tab field1 false]
expect ["panel"] [next tab field1 true]
field1/options: none

; get-focusable itself.
expect "field1" [select get-focusable window/pane 'text]
expect "button" [select get-focusable at window/pane 6 'text]
expect "field1" [select get-focusable tail window/pane 'text]
expect "button" [select get-focusable/back tail window/pane 'text]
expect "field2" [select get-focusable/back find window/pane hidden 'text]
; A window with nothing focusable: the search ends at its first face.
empty-window: link face 'window "empty" reduce [
	a: face 'text "a"
	link face 'panel "p" reduce [face 'text "b"]
	face 'text "c"
]
foreach position [1 2 3 4][
	expect "a" compose [select get-focusable at empty-window/pane (position) 'text]
	expect "a" compose [select get-focusable/back at empty-window/pane (position) 'text]
]
expect none [get-focusable []]

; A tab-panel: its selected page is searched; going back out of a page
; answers the tab-panel.
page1: link face 'panel "page1" reduce [face/flags 'field "in-page1" 'focusable]
page2: link face 'panel "page2" reduce [face/flags 'field "in-page2" 'focusable]
tabs: link make face! [type: 'tab-panel text: "tabs" selected: 2] reduce [page1 page2]
after-tabs: face/flags 'button "after" 'focusable
tab-window: link face 'window "tab-window" reduce [tabs after-tabs]
expect "in-page2" [select get-focusable tab-window/pane 'text]
expect "after" [select get-focusable next page2/pane 'text]
expect "tabs" [select get-focusable/back page2/pane 'text]
expect "in-page2" [select get-focusable/back find tab-window/pane after-tabs 'text]

; An area keeps Tab unless it is focusable and Ctrl is not held; other
; keys pass.
area: face 'area "area"
link window append copy window/pane area
expect reduce [none none] [tab area false]
area/flags: 'focusable
expect [stop "field1"] [tab area false]
window/selected: none
system/view/awake make event! [type: 'key-down key: #"^-" face: area flags: [control]]
expect none [window/selected]
system/view/awake make event! [type: 'key-down key: #"a" face: field1]
expect none [window/selected]

; set-focus/after and /before search from the face.
window/selected: none
set-focus/after field1
expect "field2" [window/selected/text]
set-focus/before button
expect "field2" [window/selected/text]
set-focus label
expect "label" [window/selected/text]

; Enter: a field or drop-down gets enter, a button click, others the key.
log: copy []
foreach [type actor] [field on-enter drop-down on-enter button on-click text on-key][
	target: make face! [type: 'field]
	target/type: type
	target/actors: make object! [
		on-enter: on-click: on-key: func [face event] [append log event/type none]
	]
	foreach char [#"^M" #"^/"][
		clear log
		system/view/awake make event! [type: 'key key: char face: target]
		expect reduce [select [on-enter enter on-click click on-key key] actor] [log]
	]
]

; Field syncing: a change loads the text into data, else takes the
; default of the options; the reactions on data run.
synced: make face! [type: 'field options: [default 0]]
seen: copy []
react [append/only seen synced/data]
clear seen
foreach [text data] reduce [
	"42" 42
	"1.5" 1.5
	"" 0
	"[" 0
	"a b" [a b]
][
	synced/text: copy text
	system/view/awake make event! [type: 'change face: synced]
	expect data [synced/data]
]
expect reduce [42 1.5 0 0 [a b]] [seen]
synced/options: none
synced/text: ""
system/view/awake make event! [type: 'change face: synced]
expect none [synced/data]

; The reactions handler: the facet that the face type changes.
source: make face! [type: 'check data: false]
mirror: none
react [mirror: source/data]
set-quiet in source 'data true
expect false [mirror]
system/view/awake make event! [type: 'change face: source]
expect true [mirror]

; A focus event from the backend carries no window: the reactions on the
; face's own window's selected run.
focused: none
react [focused: all [window/selected window/selected/text]]
set-quiet in window 'selected field2
system/view/awake make event! [type: 'focus face: field2]
expect "field2" [focused]

; Dragging within bounds: all-over while dragging, the offset follows the
; pointer and stops at the bounds, the flags come back after the drop.
dragged: make face! [
	type: 'base offset: 10x10 size: 4x2
	options: reduce ['drag-on 'down 'bounds make object! [min: 5x5 max: 20x12]]
]
dragged/state: reduce [none 0 none false]
moves: copy []
dragged/actors: make object! [
	on-drag-start: func [face event] [append moves 'start none]
	on-drag: func [face event] [append moves face/offset none]
	on-drop: func [face event] [append moves 'drop none]
]
drag: func [type offset flags] [
	system/view/awake make event! compose/only [type: type face: dragged offset: offset flags: flags]
]
drag 'down 1x1 [down]
expect 'all-over [dragged/flags]
expect [1x1] [copy/part dragged/state/4 1]
drag 'over 4x2 [down]
drag 'over 30x30 [down]
drag 'over -30x-30 [down]
drag 'over 1x1 []
drag 'over 9x9 [down]
expect reduce ['start 13x11 20x12 5x5 'drop] [moves]
expect none [dragged/flags]
expect false [dragged/state/4]
expect 5x5 [dragged/offset]
; A face with flags keeps them; the release of the button ends the drag.
dragged/flags: [focusable]
clear moves
drag 'down 0x0 [down]
expect [focusable all-over] [dragged/flags]
drag 'over 1x0 [down]
drag 'up 1x0 []
expect [start 6x5 drop] [moves]
expect [focusable] [dragged/flags]
