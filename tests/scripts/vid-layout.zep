Zep [
	Title: "VID layout: rows, columns, grids, at, alignment, styles, silent mode and GUI rules"
]

; Offset and size of every face of a pane, in order.
boxes: func [face [object!] /local out item][
	out: copy []
	foreach item face/pane [repend out [item/offset item/size]]
	out
]

; Placement in cells with the default origin and spacing of 1x1: a spec,
; the window's size, and the offset and size of each face.
foreach [spec window-size faces] [
	[] 80x24 []
	[text "a" text "b"] 23x3 [1x1 10x1 12x1 10x1]
	[text "a" return text "b"] 12x5 [1x1 10x1 1x3 10x1]
	[text "a" return return text "b"] 12x8 [1x1 10x1 1x6 10x1]
	[below button button button] 7x7 [1x1 5x1 1x3 5x1 1x5 5x1]
	[text "a" below text "b" text "c"] 23x5 [1x1 10x1 12x1 10x1 12x3 10x1]
	[below text "a" across text "b" text "c"] 23x5 [1x1 10x1 1x3 10x1 12x3 10x1]
	[at 5x5 text "a" text "b"] 16x7 [5x5 10x1 1x1 10x1]
	[at 2x2 + 1x1 text "a"] 14x5 [3x3 10x1]
	[across middle text "a" text "b" 10x3] 23x5 [1x2 10x1 12x1 10x3]
	[across bottom text "a" text "b" 10x3] 23x5 [1x3 10x1 12x1 10x3]
	[below center text "a" 4x1 text "b"] 12x5 [4x1 4x1 1x3 10x1]
	[below right text "a" 4x1 text "b"] 12x5 [7x1 4x1 1x3 10x1]
	[space 3x2 text "a" text "b" return text "c"] 25x6 [1x1 10x1 14x1 10x1 1x4 10x1]
	[pad 2x1 text "a"] 14x4 [3x2 10x1]
	[origin 4x2 text "a"] 18x5 [4x2 10x1]
	[text "a" 30 button "A long caption"] 47x3 [1x1 30x1 32x1 14x1]
	[size 40x10 text "a"] 40x10 [1x1 10x1]
	[title "T" text "a"] 12x3 [1x1 10x1]
][
	win: layout spec
	expect 'window [win/type]
	expect window-size [win/size]
	expect faces compose [boxes win]
]
expect 20x1 [select layout/tight [text "a" text "b"] 'size]
expect [0x0 10x1 10x0 10x1] [boxes layout/tight [text "a" text "b"]]
expect "T" [select layout [title "T"] 'text]
expect 255.0.0 [select layout [backdrop #F00] 'color]

; Every placed face records its style, its row alignment and the at offset.
win: layout [button "a" at 3x4 text "b" below field]
expect compose [style: button vid-align: top at-offset: (none) next: (none) prev: (none)] [win/pane/1/options]
expect 3x4 [select win/pane/2/options 'at-offset]
expect 'field [select win/pane/3/options 'style]
; Faces named for Tab and Shift-Tab in the options stay; Tab goes there.
win: layout [f1: field options [next: f3 prev: f2] f2: field f3: field]
expect [f3 f2] [reduce [select f1/options 'next select f1/options 'prev]]
expect none [select f2/options 'next]
view/no-wait win
set-focus f1
do-events/no-wait
system/view/awake make event! [type: 'key-down key: #"^-" face: f1]
expect true [same? f3 win/selected]
unview
expect true [same? win win/pane/1/parent]
expect 'focusable [win/pane/1/flags]

; A set-word names the face before its options are read.
win: layout [name: field "x" [seen: name]]
expect true [same? name first win/pane]
expect true [function? :name/actors/on-enter]

; A grid: a panel with two faces per row; the fourth face takes the x of
; the second; the panel is sized from its content; return is refused.
win: layout [panel 2 [text "1" text "2" text "3" text "4" text "5"]]
grid: first win/pane
expect [1x1 10x1 12x1 10x1 1x3 10x1 12x3 10x1 1x5 10x1] [boxes grid]
expect 23x7 [grid/size]
expect 25x9 [win/size]
expect true [same? grid grid/pane/1/parent]
expect-error 'script 'vid-invalid-syntax [layout [panel 2 [text "1" return text "2"]]]
expect 15x7 [select layout [below group-box 2 [button button] button] 'size]

; /only gives the faces and leaves the panel alone; /parent lays out into
; an existing face; /options and /flags change the window.
faces: layout/only [text "a" button "b"]
expect 2 [length? faces]
expect 12x1 [faces/2/offset]
host: make face! [type: 'panel size: 40x10 pane: copy []]
layout/parent [text "a"] host none
expect 1 [length? host/pane]
expect 12x3 [host/size]
win: layout/options/flags [text "a"] [color: 1.2.3 text: "hi"] [modal resize]
expect 1.2.3 [win/color]
expect "hi" [win/text]
expect [modal resize] [win/flags]

; Errors show the bad value and the two after it; silent mode keeps the
; faces made so far, and in a nested panel ends only that panel.
err: try [layout [text "a" bogus 1 2 3]]
expect 'vid-invalid-syntax [err/id]
expect [bogus 1 2] [err/arg1]
expect-error 'script 'vid-invalid-syntax [layout [window]]
expect-error 'script 'vid-invalid-syntax [layout [style button 10x1]]
expect-error 'script 'vid-invalid-syntax [layout [space "x"]]
; A position that is not one, a grid of no column, an actor without a
; body, a keyword without its expression: each error shows the bad value.
foreach [bad shown] [
	[at 10 text "a"] [10 text "a"]
	[at "x" text "a"] ["x" text "a"]
	[panel 0 [text "a"]] [0 [text "a"]]
	[panel -2 [text "a"]] [-2 [text "a"]]
	[on-down 5 text "a"] [5 text "a"]
	[text "a" on-click] []
	[button "a" on-click 5] [5]
	[button "a" draw] []
	[button "a" extra] []
	[button "a" data] []
][
	err: try [layout bad]
	expect reduce ['vid-invalid-syntax shown] [reduce [err/id err/arg1]]
]
system/view/silent?: true
expect 1 [length? select layout [text "a" bogus text "b"] 'pane]
win: layout [text "a" panel [text "b" bogus text "c"] text "d"]
expect 3 [length? win/pane]
expect 1 [length? win/pane/2/pane]
system/view/silent?: false

; Styles: defined in the layout only, sized by the definition, keeping
; their name in the options; a style defined in a nested layout stays there.
win: layout [style big: button 20x3 big "OK" big "A much longer caption"]
expect [1x1 20x3 22x1 20x3] [boxes win]
expect 'big [select win/pane/1/options 'style]
expect none [select system/view/VID/styles 'big]
win: layout [style wide: text 30 wide "a" wide "a text much longer than thirty cells"]
expect [30x1 30x1] [reduce [win/pane/1/size win/pane/2/size]]
win: layout [style red-text: text 9.9.9 init [extra: 'made] red-text "a"]
expect 9.9.9 [win/pane/1/color]
expect 'made [win/pane/1/extra]
expect-error 'script 'vid-invalid-syntax [layout [panel [style inner: text] inner]]
expect 'text [win: layout [panel [style inner: text inner "x"]] win/pane/1/pane/1/type]

; The fields of system/view/VID and of its GUI rules, in their order.
expect [
	styles extras GUI-rules debug? origin spacing pos-size! containers default-font opts-proto
	throw-error process-reactors opt-as-integer calc-size align-faces resize-child-panels
	clean-style process-draw pre-load preset-focus add-option add-flag add-bounds fetch-value
	fetch-argument fetch-expr fetch-options make-actor
] [words-of system/view/VID]
expect [active? debug? processors general OS user process] [words-of system/view/VID/GUI-rules]
expect [count-faces cancel-captions color-backgrounds color-tabpanel-children OK-Cancel] [
	words-of system/view/VID/GUI-rules/processors
]
expect 21 [length? words-of system/view/VID/opts-proto]

; Start-up state of the style table: every style in cells, then the
; origin and spacing.
styles: system/view/VID/styles
expect 80x24 [select select styles/window 'template quote size:]
expect [@origin 1x1 @spacing 1x1] [copy skip to block! styles (length? to block! styles) - 4]
expect 30 [(length? to block! styles) / 2]
expect 10x10 [system/view/VID/origin]
expect [panel tab-panel group-box] [system/view/VID/containers]

; GUI rules: with the Windows rules a Cancel left of OK moves last, not
; with a third button; backgrounds come from the parent.
saved-platform: system/platform
system/platform: 'Windows
win: layout [button "Cancel" button "OK"]
expect [8x1 1x1] [reduce [win/pane/1/offset win/pane/2/offset]]
win: layout [button "Cancel" button "OK" button "Help"]
expect [1x1 8x1 14x1] [reduce [win/pane/1/offset win/pane/2/offset win/pane/3/offset]]
win: layout/options [panel 4.4.4 [text "a"] panel [text "b"]] [color: 1.2.3]
expect [4.4.4 4.4.4 1.2.3 1.2.3] [reduce [
	win/pane/1/color win/pane/1/pane/1/color win/pane/2/color win/pane/2/pane/1/color
]]
win: layout [tab-panel ["A" [text "a"]]]
expect 255.255.255 [win/pane/1/pane/1/pane/1/color]
system/view/VID/GUI-rules/debug?: true
log: copy []
saved-print: :print
print: func [value] [append log form reduce value]
layout []
print: :saved-print
expect [
	"Applying rule: color-backgrounds"
	"Applying rule: color-tabpanel-children"
	"Applying rule: OK-Cancel"
] [log]
system/view/VID/GUI-rules/debug?: false
system/platform: 'macOS
expect 2 [length? select layout [button "Cancel" button "OK"] 'pane]
system/platform: saved-platform
win: layout [button "Cancel" button "OK"]
expect [1x1 8x1] [reduce [win/pane/1/offset win/pane/2/offset]]
win: layout [panel 4.4.4 [text "a"]]
expect none [win/pane/1/pane/1/color]

; The debug outline draws each row into the window's draw block.
system/view/VID/debug?: true
win: layout [text "a" return text "b"]
system/view/VID/debug?: false
expect [pen 255.0.0 line 1x1 11x1 line 1x2 11x2] [copy/part win/draw 8]

; Helpers.
vid: system/view/VID
expect [3 3.5 "a"] [reduce [vid/opt-as-integer 3.0 vid/opt-as-integer 3.5 vid/opt-as-integer "a"]]
expect 3x2 [vid/calc-size make face! [type: 'text text: "abc^/d"]]
; An area is as wide as its longest line, counted with its terminator;
; a later line counts from its first character.
expect 7x2 [vid/calc-size make face! [type: 'area text: "ab^/defghij^/c"]]
expect 3x1 [vid/calc-size make face! [type: 'area text: "a^M^/bcd"]]
expect 1x1 [vid/calc-size make face! [type: 'area text: ""]]
expect 3x1 [vid/calc-size make face! [type: 'text-list data: ["a" "abc" 12] text: "xy"]]
expect 1x1 [vid/calc-size make face! [type: 'drop-list data: [] text: "xyz"]]
tmpl: reduce [quote a: 1 quote b: none quote c: :print quote font: 3 quote data: "x"]
expect [a: 1 font: 3] [vid/clean-style tmpl 'text]

; A face sized in fractions of cells turns the cursor into a point.
win: layout compose [base (make point2D! [2.5 1.0]) text "a"]
expect [(1.0, 1.0) (4.5, 1.0)] [reduce [win/pane/1/offset win/pane/2/offset]]
expect (make point2D! [15.5 3.0]) [win/size]

; Header actors become the window's actors; do runs bound to the panel.
win: layout [on-close [1] do [extra: 'done] text "a"]
expect true [function? :win/actors/on-close]
expect 'done [win/extra]

; Metrics the terminal leaves empty, given for a moment: a default height,
; a fixed height (centred in the given one; a progress bar taller than
; wide on x), and margins (sizes grow by them, at offsets and aligned rows
; move back by them).
metrics: system/view/metrics
put metrics/def-heights 'field 3
put metrics/fixed-heights 'base 2
put metrics/fixed-heights 'progress 1
put metrics/margins 'button [1x1 1x1]
expect 10x3 [win: layout [field "a"] win/pane/1/size]
expect [1x2 10x2 12x1 1x6] [win: layout [base progress 2x6] boxes win]
win: layout [button at 5x5 button below center button "abc" button]
expect [1x0 7x3 4x4 7x3 9x1 7x3 9x5 7x3] [boxes win]
remove/key metrics/def-heights 'field
remove/key metrics/fixed-heights 'base
remove/key metrics/fixed-heights 'progress
remove/key metrics/margins 'button
expect [1x1 10x5] [boxes layout [base]]
