Zep [
	Title: "Rich-text styles in the cell buffer"
	Purpose: {Run by tree_input_probe (see tree-routing.zep): a rich-text
	face's data block styles its runs; _rows draws the window and _cell
	reads a cell of that frame as [code-point foreground background
	attributes].}
]

platform: system/view/platform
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
palette: func [index] [index + shift-left 2 24]
bold: 2 italic: 256 underline: 16 strike: 64 covered: 1024
red: 255.0.0
green: 0.255.0
fg-red: palette 196 bg-blue: palette 21 fg-green: palette 46
; Expected cells: each [foreground background attributes] evaluated.
table: func [cells] [collect [foreach cell cells [keep/only reduce cell]]]
; [foreground background attributes] of the cells 0..n-1 of a row.
looks: func [y n /local cell][
	_rows
	collect [repeat x n [cell: _cell x - 1 y keep/only next cell]]
]

win: make face! [type: 'window size: 20x6]
rich: make face! [type: 'rich-text text: "abcd" offset: 0x0 size: 6x1 data: []]
wide: make face! [type: 'rich-text text: "a😀b中" offset: 0x1 size: 8x1 data: []]
fonted: make face! [type: 'rich-text text: "ab" offset: 0x2 size: 4x1
	data: [2x1 bold] font: make font! [color: none]]
made: rtd-layout [b "ab" /b red "c" bg green "d" /bg]
made/offset: 0x3
made/size: 6x1
made/color: none
win/pane: reduce [rich wide fonted made]
show-tree win none
platform/show-window win/state/1

; ---- Each data value, over the text "abcd" ---------------------------------------

foreach [data expected] [
	; The range starts as the whole text.
	[bold] [[0 0 2] [0 0 2] [0 0 2] [0 0 2]]
	[1x3 bold 255.0.0] [[fg-red 0 bold] [fg-red 0 bold] [fg-red 0 bold] [0 0 0]]
	[2x2 italic red] [[0 0 0] [fg-red 0 italic] [fg-red 0 italic] [0 0 0]]
	[1x4 underline 3x1 strike] [[0 0 underline] [0 0 underline] [0 0 16 + 64] [0 0 underline]]
	; A pair past the end is cut there; backdrop takes a tuple or a colour word.
	[2x9 backdrop 0.0.255] [[0 0 0] [0 bg-blue 0] [0 bg-blue 0] [0 bg-blue 0]]
	[3x1 backdrop green green] [[0 0 0] [0 0 0] [fg-green palette 46 0] [0 0 0]]
	; The optional colour and mode of underline, strike and border are theirs.
	[1x2 underline 255.0.0 'wavy italic] [[0 0 16 + 256] [0 0 16 + 256] [0 0 0] [0 0 0]]
	[1x2 strike 'dash 4x1 bold] [[0 0 strike] [0 0 strike] [0 0 0] [0 0 bold]]
	[1x1 border 0.0.255 bold] [[0 0 bold] [0 0 0] [0 0 0] [0 0 0]]
	; Font sizes and names have no effect.
	[1x2 12 "Mono" 10.5 bold] [[0 0 bold] [0 0 bold] [0 0 0] [0 0 0]]
	; Ranges that start before the text, after it or have no length.
	[0x2 bold] [[0 0 bold] [0 0 0] [0 0 0] [0 0 0]]
	[5x1 bold 4x0 italic 2x-3 strike] [[0 0 0] [0 0 0] [0 0 0] [0 0 0]]
	[-2147483648x2147483647 bold 2147483647x2147483647 italic] [[0 0 0] [0 0 0] [0 0 0] [0 0 0]]
][
	change rich 'data data
	expect table expected [looks 0 4]
]
; Characters stay the text's.
expect [97 98 99 100] [collect [repeat x 4 [keep first _cell x - 1 0]]]
; The face colour is the background of every run.
change rich 'data [2x1 bold]
change rich 'color 0.0.255
expect table [[0 bg-blue 0] [0 bg-blue bold]] [copy/part looks 0 4 2]
change rich 'color none

; ---- Wide and 4-byte code points count once --------------------------------------

change wide 'data [2x1 bold 3x1 italic 4x1 red]
expect table [
	[0 0 0] [0 0 bold] [0 0 covered] [0 0 italic] [fg-red 0 0] [0 0 covered]
] [looks 1 6]
expect [97 128512 32 98 20013 32] [collect [repeat x 6 [keep first _cell x - 1 1]]]

; ---- A font without a colour leaves the text in the terminal's colour -------------

expect table [[0 0 0] [0 0 bold]] [looks 2 2]

; ---- A face made by rtd-layout ------------------------------------------------------

expect table [[0 0 bold] [0 0 bold] [fg-red 0 0] [fg-red palette 46 0]] [looks 3 4]

; ---- Invalid values --------------------------------------------------------------

nothing: none
foreach [data at] [
	[1x1 blink] [blink]
	[1x1 bold <b>] [<b>]
	[1x1 backdrop] []
	[1x1 backdrop 12 bold] [12 bold]
	[1x1 backdrop nothing] [nothing]
	[1x1 #FF0000] [#FF0000]
	[1x1 nothing] [nothing]
	[1x1 no-such-word] [no-such-word]
	[1x1 'bold] ['bold]
	[1x1 [bold]] [[bold]]
][
	err: try [change rich 'data data]
	expect 'draw-invalid [err/id]
	expect at [copy err/arg1]
	expect true [system/view/auto-sync?]
]
; A good block works again.
change rich 'data [1x4 italic]
expect table [[0 0 italic] [0 0 italic] [0 0 italic] [0 0 italic]] [looks 0 4]
