Zep [
	Title: "Widgets: fields, buttons, check boxes, radio buttons, text lists, progress bars, group boxes, rich text and the caret option"
	Purpose: {Run by tree_input_probe (see tree-routing.zep): terminal bytes
	go through _input to the focused widget or the one under the pointer;
	_screen and _cell read the frame drawn, _caret where the cursor goes.
	Faces name themselves in the event log by their extra field.}
]

platform: system/view/platform
log: copy []
answers: copy []
system/view/awake: func [event /local name answer][
	name: event/face/extra
	append log reduce [name event/type]
	if answer: select/only answers reduce [name event/type] [return answer]
	none
]
found: func [entry] [to-logic find/skip log entry 2]
answer: func [name type value] [append answers reduce [reduce [name type] value]]
reset: does [clear log clear answers]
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
row: func [y] [pick _screen y + 1]
; A left click at a cell (0-based column and row).
click: func [x y] [_input rejoin ["^[[<0;" x + 1 ";" y + 1 "M^[[<0;" x + 1 ";" y + 1 "m"] _tick 30]
palette: func [index] [index + shift-left 2 24]
reverse: 8

win: make face! [type: 'window extra: 'win size: 40x12]
f: make face! [type: 'field extra: 'f text: "abc" offset: 0x0 size: 10x1 flags: 'focusable]
pw: make face! [type: 'field extra: 'pw text: "" offset: 12x0 size: 6x1 flags: [focusable password]]
marker: make face! [type: 'base extra: 'marker offset: 30x0 size: 1x1 options: reduce ['caret pw]]
ok: make face! [type: 'button extra: 'ok text: "OK" offset: 20x0 size: 4x1 flags: 'focusable]
win/pane: reduce [f pw ok marker]
show-tree win none
platform/show-window win/state/1

; ---- Field: a new one shows its caret after its text ----------------------------

expect true [TUI-helpers/focused? f]
expect "abc       " [copy/part row 0 10]
expect 3x0 [_screen _caret]
; Keys edit the text in place; each edit sends change (field-sync follows it).
foreach [keys text caret] [
	"d" "abcd" 4x0
	"^[[D^[[D" "abcd" 2x0
	"X" "abXcd" 3x0
	"^(7F)" "abcd" 2x0
	"^[[C^[[C^[[C" "abcd" 4x0
	"^[[H^[[F^[[3~" "abcd" 4x0
	"中" "abcd中" 6x0
	"^[[D" "abcd中" 4x0
	"^[[C^(7F)" "abcd" 4x0
	"efghij" "abcdefghij" 10x0
	"k" "abcdefghij" 10x0
][
	reset
	_input keys
	expect text [f/text]
	expect caret [_screen _caret]
]
; Every handled key redraws; only text edits send change.
reset _redrawn?
_input "^[[D" expect true [_redrawn?]
expect false [found [f change]]
_input "^(7F)" expect true [found [f change]]
expect "abcdefghj" [f/text]
; Backspace and left at the start change nothing but still redraw.
f/text: "ab" _input "^[[D^[[D^[[D"
reset _redrawn?
_input "^(7F)^[[D"
expect "ab" [f/text]
expect true [_redrawn?]
expect false [found [f change]]
; Tab and Enter go on to the face and leave the text alone.
reset
_input "^-^M"
expect "ab" [f/text]
expect [f key-down f key f key-down f key] [log]
; A click puts the caret before the character under it.
f/text: "hello" platform/update-view f
click 2 0
expect 2x0 [_screen _caret]
_input "-"
expect "he-llo" [f/text]
; A text the program shortens clamps the caret; a text that is no string
; becomes an empty one at the first key.
_input "^[[C^[[C^[[C"
change f 'text "xy"
expect 2x0 [_screen _caret]
_input "^(7F)"
expect "x" [f/text]
f/text: none
_input "z"
expect "z" [f/text]
; A width-2 character that no longer fits is dropped.
f/text: "123456789" platform/update-view f
click 9 0
_input "中"
expect "123456789" [f/text]
_input "0"
expect "1234567890" [f/text]

; ---- Password field and the caret option ------------------------------------------

click 12 0
expect true [TUI-helpers/focused? pw]
_input "ab中"
expect "ab中" [pw/text]
expect "***_  " [copy/part at row 0 13 6]
; The masked cells are stars, the caret counts the real widths: but the
; base marker holding the caret option moves the cursor to itself.
expect 30x0 [_screen _caret]
expect " " [copy/part at row 0 31 1]

; ---- Button: reverse while focused; space clicks ------------------------------------

click 21 0
expect true [TUI-helpers/focused? ok]
_screen
expect reverse [reverse and last _cell 21 0]
reset
_input " "
expect true [found [ok click]]
click 0 0
_screen
expect 0 [reverse and last _cell 21 0]

; ---- Check boxes and radio buttons --------------------------------------------------

check: make face! [type: 'check extra: 'check text: "Agree" offset: 0x2 size: 10x1 flags: 'focusable]
radios: make face! [type: 'panel extra: 'radios offset: 0x3 size: 20x2 pane: reduce [
	r1: make face! [type: 'radio extra: 'r1 text: "One" offset: 0x0 size: 8x1 data: true]
	r2: make face! [type: 'radio extra: 'r2 text: "Two" offset: 0x1 size: 8x1]
]]
foreach r radios/pane [r/parent: radios]
append win/pane reduce [check radios]
show-tree check win
show-tree radios win
expect "^(2610) Agree" [copy/part row 2 7]
expect "^(25C9) One" [copy/part row 3 5]
expect "^(25CB) Two" [copy/part row 4 5]
reset
click 1 2
expect true [check/data]
expect "^(1F795) Agree" [copy/part row 2 7]
expect true [found [check change]]
_input " "
expect false [check/data]
change check 'data 7
_input " "
expect false [check/data]
change check 'data none
_input " "
expect true [check/data]
; A click on the second radio sets it, clears the first and both show it.
reset
click 1 4
expect reduce [false true] [reduce [r1/data r2/data]]
expect "^(25CB) One" [copy/part row 3 5]
expect "^(25C9) Two" [copy/part row 4 5]
expect true [found [r2 change]]
; The program's changes reach the ui text.
change check 'text "Sure"
expect "^(1F795) Sure" [copy/part row 2 6]

; ---- Text list: selection, scrolling, select and change ---------------------------

list: make face! [type: 'text-list extra: 'list offset: 24x2 size: 6x3 flags: 'focusable
	data: ["a" "b" "c" "d" "e" "f" "g"]]
append win/pane list
show-tree list win
expect ["a     " "b     " "c     "] [collect [foreach y [2 3 4] [keep copy/part at row y 25 6]]]
click 24 2
expect 1 [list/selected]
_screen
expect reverse [reverse and last _cell 24 2]
expect 0 [reverse and last _cell 24 3]
; Up at the first item does nothing; down moves and scrolls.
reset
_input "^[[A"
expect [list key-down list key] [log]
_input "^[[B^[[B^[[B"
expect 4 [list/selected]
expect 1 [TUI-helpers/widget-data list]
expect ["b     " "c     " "d     "] [collect [foreach y [2 3 4] [keep copy/part at row y 25 6]]]
expect reverse [reverse and last _cell 24 4]
expect [list key-down list key list select list change] [copy/part skip log 4 8]
; A click selects the line under it, counted from the first visible line.
reset
click 24 3
expect 3 [list/selected]
expect [list select list change] [collect [foreach [name type] log [
	if find [select change] type [keep name keep type]]]]
; A face that takes select gets no change; one that moves selected keeps it.
reset
answer 'list 'select 'done
click 24 4
expect 4 [list/selected]
expect false [found [list change]]
reset
system/view/awake: func [event] [if event/type = 'select [event/face/selected: 6] none]
click 24 2
expect 6 [list/selected]
system/view/awake: func [event /local name answer][
	name: event/face/extra
	append log reduce [name event/type]
	if answer: select/only answers reduce [name event/type] [return answer]
	none
]
; A focused list clamps a selection past its items to the last one.
change list 'selected 20
expect 7 [list/selected]
; Down at the last item sends nothing.
reset
_input "^[[B"
expect 7 [list/selected]
expect false [found [list select]]

; ---- Progress, group box, rich text --------------------------------------------------

bar: make face! [type: 'progress extra: 'bar offset: 0x6 size: 12x1 data: 0.5]
frame: make face! [type: 'group-box extra: 'frame text: "T" offset: 14x6 size: 6x3
	options: [border-corners: round border-color: 255.0.0] font: make font! [color: 0.0.255]]
square: make face! [type: 'group-box extra: 'square offset: 22x6 size: 3x2]
thin: make face! [type: 'group-box extra: 'thin offset: 27x6 size: 1x3]
rich: make face! [type: 'rich-text extra: 'rich text: "hi" offset: 30x6 size: 4x1 data: [] color: 0.0.255]
append win/pane reduce [bar frame square thin rich]
foreach face [bar frame square thin rich] [show-tree get face win]
expect "[#####     ]" [copy/part row 6 12]
change bar 'data 0.51
expect "[######    ]" [copy/part row 6 12]
expect [
	"╭T───╮  ┌─┐  ┌"
	"│    │  └─┘  │"
	"╰────╯       └"
] [collect [foreach y [6 7 8] [keep trim/tail copy/part at row y 15 14]]]
expect palette 196 [second _cell 14 6]
expect palette 21 [second _cell 15 6] ; the title takes the font's colour
expect palette 196 [second _cell 19 8]
expect 0 [second _cell 22 6]
expect "hi  " [copy/part at row 6 31 4]
expect palette 21 [third _cell 30 6]
change rich 'text "hey"
expect "hey " [copy/part at row 6 31 4]
; Runs follow the text: without a data block it is drawn plain, and an
; emptied text shows nothing.
change rich 'data none
change rich 'text "hay"
expect "hay " [copy/part at row 6 31 4]
change rich 'data []
change rich 'text ""
expect "    " [copy/part at row 6 31 4]

; ---- An actor that closes the window frees the widget under the delivery ----------

closing: func [faces] [
	show-tree win2: make face! [type: 'window extra: 'win2 size: 10x3 pane: faces] none
	platform/show-window win2/state/1
]
closer: func [event] [
	if find [click select] event/type [platform/destroy-view win2 false]
	none
]
closing reduce [b2: make face! [type: 'button extra: 'b2 text: "X" size: 3x1 flags: 'focusable]]
system/view/awake: :closer
_input " "
expect none [b2/state]
closing reduce [l2: make face! [type: 'text-list extra: 'l2 size: 5x3 flags: 'focusable data: ["a" "b"]]]
_input "^[[B"
expect none [l2/state]
