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
fill: func [n /local b] [b: make block! n loop n [append b make block! 0] b]
show-tree: func [face parent /local handle][
	handle: platform/make-view face either parent [parent/state/1] [null-handle]
	face/state: reduce [handle 0 none false]
	if block? face/pane [foreach child face/pane [show-tree child face]]
	face
]

recycle/off
g1: fill 20000
f: make face! [type: 'field text: copy "abcdef" offset: 0x0 size: 12x1 flags: 'focusable]
g2: fill 20000
recycle/on
win: make face! [type: 'window size: 20x3 pane: reduce [f]]
show-tree win none
platform/show-window win/state/1

_input "^[[D^[[D^[[D"
expect 3x0 [_screen _caret]
g1: g2: none
before: cycles
loop 12 [recycle]
expect true [cycles > before]
expect 3x0 [_screen _caret]
_input "X"
expect "abcXdef" [f/text]
expect 4x0 [_screen _caret]

; A text the program puts in still takes the caret after it.
f/text: copy "xyz"
platform/update-view f
expect 3x0 [_screen _caret]
_input "^[[D-"
expect "xy-z" [f/text]
