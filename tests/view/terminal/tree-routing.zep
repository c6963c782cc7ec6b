Zep [
	Title: "The widget tree: focus, keys, mouse routing, clicks, hover, redraws"
	Purpose: {Run by tree_input_probe, whose _input feeds terminal bytes to
	the loop's input hooks, _tick passes loop cycles, _advance runs the
	timers, _resize reports a console size and _rows draws the current
	window. Faces name themselves by their text.}
]

platform: system/view/platform
log: copy []
answers: copy []
system/view/awake: func [event /local name answer][
	name: either object? event/face [event/face/text] ['none]
	append log reduce [name event/type]
	if answer: select/only answers reduce [name event/type] [return answer]
	none
]
found: func [entry] [to-logic find/skip log entry 2]
answer: func [name type value] [append answers reduce [reduce [name type] value]]
reset: does [clear log clear answers]

; Makes the widgets of a face tree, as show would.
show-tree: func [face parent /local handle][
	handle: platform/make-view face either parent [parent/state/1] [null-handle]
	face/state: reduce [handle 0 none false]
	if block? face/pane [foreach child face/pane [show-tree child face]]
	face
]
change: func [face word value] [
	face/:word: value
	platform/update-view face
]

win: make face! [type: 'window text: "win" size: 20x5]
a: make face! [type: 'base text: "a" offset: 1x0 size: 5x1 flags: 'focusable]
b: make face! [type: 'base text: "b" offset: 8x0 size: 5x1 flags: [focusable]]
panel: make face! [type: 'panel text: "panel" offset: 0x2 size: 20x3]
c: make face! [type: 'base text: "c" offset: 2x0 size: 4x2 flags: [all-over focusable]]
panel/pane: reduce [c]
win/pane: reduce [a b panel]

; The first focusable widget takes the focus from the window it was given to.
show-tree win none
expect ["win" unfocus "a" focus] [log]
platform/show-window win/state/1
expect true [TUI-helpers/focused? a]
expect false [TUI-helpers/focused? b]
; Children are drawn over their parent, in pane order ("panel" under "c").
expect [" a      b" "" "pac" "" ""] [
	collect [foreach row _rows [keep trim/tail row]]
]

; Keys go to the focused face: key-down, then key.
reset
_input "x"
expect ["a" key-down "a" key] [log]
; A face that takes key-down gets no key.
reset
answer "a" 'key-down 'done
_input "y"
expect ["a" key-down] [log]
; Back-tab is tab with shift; a special key carries its code.
reset
_input "^[[Z"
expect ["a" key-down "a" key] [log]
kept: none
system/view/awake: func [event] [if event/type = 'key [kept: event] none]
_input "^[[Z"
expect #"^-" [kept/key]
expect true [kept/shift?]
_input "^[[A"
expect 'up [kept/key]
system/view/awake: func [event /local name answer][
	name: either object? event/face [event/face/text] ['none]
	append log reduce [name event/type]
	if answer: select/only answers reduce [name event/type] [return answer]
	none
]
; A disabled focused widget drops keys.
reset
change a 'enabled? false
_input "z"
expect [] [log]
change a 'enabled? true

; A click: down and up bubble from the innermost widget, each level on the
; press path gets click, and a focusable widget takes the focus.
reset
_input "^[[<0;10;1M^[[<0;10;1m"
expect [
	"b" down "win" down "b" up "b" click "win" up "win" click "a" unfocus "b" focus
] [log]
; Taken by the inner face, down goes no further.
reset
answer "c" 'down 'done
answer "c" 'click 'done
_tick 30
_input "^[[<0;4;3M^[[<0;4;3m"
expect ["c" down "c" up "c" click "panel" up "win" up "b" unfocus "c" focus] [log]

; Two releases 400 ms apart: click, then click and dbl-click; a third one
; 400 ms later starts over.
reset
_tick 30
_input "^[[<0;2;1M^[[<0;2;1m"
_tick 12
_input "^[[<0;2;1M^[[<0;2;1m"
_tick 12
_input "^[[<0;2;1M^[[<0;2;1m"
clicks: copy []
foreach [name type] log [if all [name = "a" find [click dbl-click] type] [append clicks type]]
expect [click click dbl-click click] [clicks]
; Past 500 ms the second release is a click again.
reset
_tick 30
_input "^[[<0;2;1M^[[<0;2;1m"
_tick 16
_input "^[[<0;2;1M^[[<0;2;1m"
expect false [found ["a" dbl-click]]

; Hover: entering a child from its parent, moving inside an all-over widget,
; leaving it for its parent.
reset
_input "^[[<35;2;4M"
expect ["win" over] [log]
reset
_input "^[[<35;4;4M"
expect ["c" over] [log]
reset
_input "^[[<35;5;4M"
expect ["c" over] [log]
away: none
system/view/awake: func [event] [if event/type = 'over [away: event/away?] none]
_input "^[[<35;2;4M"
expect true [away]
system/view/awake: func [event /local name answer][
	name: either object? event/face [event/face/text] ['none]
	append log reduce [name event/type]
	if answer: select/only answers reduce [name event/type] [return answer]
	none
]

; The wheel reaches faces only, innermost first, until one takes it.
reset
answer "panel" 'wheel 'done
_input "^[[<64;4;4M"
expect ["c" wheel "panel" wheel] [log]

; A disabled widget receives nothing: the click goes on to its parents.
reset
change b 'enabled? false
_input "^[[<0;10;1M^[[<0;10;1m"
expect false [found ["b" down]]
expect true [found ["win" click]]
expect false [TUI-helpers/focused? b]
change b 'enabled? true

; Hidden widgets are neither drawn nor hit.
change a 'visible? false
expect "        b" [trim/tail first _rows]
reset
_input "^[[<0;2;1M^[[<0;2;1m"
expect false [found ["a" down]]
change a 'visible? true

; Timers: rate 3 fires every 333 ms, 0:00:00.5 every 500 ms.
reset
change c 'rate 3
_advance 332
expect [] [log]
_advance 1
expect ["c" time] [log]
reset
change c 'rate 0:00:00.5
_advance 499
expect [] [log]
_advance 1
expect ["c" time] [log]
change c 'rate none
reset
_advance 1000
expect [] [log]
expect-error 'script 'invalid-facet-type [change c 'rate 0]
expect-error 'script 'invalid-facet-type [change c 'rate -1]
expect-error 'script 'invalid-facet-type [change c 'rate 0:00:00]
expect-error 'script 'invalid-facet-type [change c 'rate "x"]
expect-error 'script 'invalid-facet-type [
	show-tree make face! [type: 'base size: 1x1 rate: 0] win
]

; Every window gets resize with the console size.
reset
_resize 100 30
expect ["win" resize] [log]

; Redraws are marked for changes in the current window only.
; (auto-sync? off: the new pane must not show the other window, which
; would make it the current one)
system/view/auto-sync?: false
other: show-tree make face! [type: 'window text: "other" size: 10x2] none
other/pane: reduce [o: make face! [type: 'base text: "o" size: 2x1]]
show-tree o other
system/view/auto-sync?: true
_redrawn?
platform/redraw o
expect false [_redrawn?]
platform/redraw a
expect true [_redrawn?]

; Closing one of two windows activates the other; closing the last leaves
; no current window.
platform/show-window other/state/1
expect ["o" ""] [collect [foreach row _rows [keep trim/tail row]]]
platform/destroy-view other false
expect none [other/state]
expect none [o/state]
expect " a      b" [trim/tail first _rows]
reset
_input "k"
expect ["a" key-down "a" key] [log]
platform/destroy-view win false
expect none [c/state]
expect [] [_rows]
reset
_input "k"
_input "^[[<0;2;1M^[[<0;2;1m"
expect [] [log]
