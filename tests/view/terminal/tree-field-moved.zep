Zep [
	Title: "A field's caret stays where it was when a collection renumbers its text"
	Purpose: {Run by tree_input_probe (see tree-routing.zep). A collection
	may empty a sparse node frame into the others, renumbering the nodes in
	it. The field's text is made between two runs of garbage, so that its
	node frame is nearly empty once they are gone; after the collections
	that move it, the caret must still stand where the keys put it, not
	after the text as it would in a text the program put in.}
]

platform: system/view/platform
cycles: does [system/state/GC/nodes-cycles]
garbage: does [loop 20000 [make block! 0]]
show-tree: func [face parent /local handle][
	handle: platform/make-view face either parent [parent/state/1] [null-handle]
	face/state: reduce [handle 0 none false]
	if block? face/pane [foreach child face/pane [show-tree child face]]
	face
]

f: make face! [type: 'field text: "" offset: 0x0 size: 12x1 flags: 'focusable]
win: make face! [type: 'window size: 20x3 pane: reduce [f]]
show-tree win none
platform/show-window win/state/1

; Each round puts a text made between two runs of garbage in the field and
; moves the caret into it, with the collector off: the text's node frame is
; then nearly empty. Collections run until one compacts the nodes. Which
; one finds the frame sparse and stable enough depends on those before it,
; so a round may see none; one must.
moved: 0
repeat k 5 [
	recycle/off
	garbage
	f/text: copy "abcdef"
	garbage
	platform/update-view f
	_input "^[[D^[[D^[[D"
	expect 3x0 [_screen _caret]
	before: cycles
	recycle/on
	n: 0
	until [recycle n: n + 1 any [cycles > before n = 30]]
	if cycles > before [moved: moved + 1]
	expect 3x0 [_screen _caret]
	_input "X"
	expect "abcXdef" [f/text]
	expect 4x0 [_screen _caret]
]
expect true [moved > 0]

; A text the program puts in still takes the caret after it.
f/text: copy "xyz"
platform/update-view f
expect 3x0 [_screen _caret]
_input "^[[D-"
expect "xy-z" [f/text]
