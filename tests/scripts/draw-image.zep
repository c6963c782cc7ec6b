Zep [
	Title: "The draw dialect onto images, its errors and its markers"
	Purpose: {
		draw onto an image changes its pixels (a cell is a pixel: outlines
		in the pen colour, fills in the fill colour, the image's size the
		bounds), compared pixel by pixel with grids of colour letters.
		Malformed blocks raise draw-invalid, blocks that draw themselves
		draw-infinite; with system/view/silent? the draw stops quietly.
	}
]

red: 255.0.0 green: 0.255.0 blue: 0.0.255
letters: [255.255.255.0 "." 0.0.0.0 "k" 255.0.0.0 "r" 0.255.0.0 "g" 0.0.255.0 "b"]

; The image's pixels as rows of letters.
grid: func [image [image!] /local rows row][
	rows: copy []
	repeat y image/size/y [
		row: copy ""
		repeat x image/size/x [
			append row any [select letters pick image as-pair x - 1 y - 1 "?"]
		]
		append rows row
	]
	rows
]

foreach [size commands expected] [
	; Bresenham in the default pen (black): both ends drawn
	6x4 [line 0x0 5x3] ["k....." ".kk..." "...kk." ".....k"]
	; several points, a colour word
	6x3 [pen red line 0x0 5x0 5x2 0x2] ["rrrrrr" ".....r" "rrrrrr"]
	; the border in the pen colour, the inside in the fill colour
	6x4 [pen red fill-pen blue box 1x0 4x3] [".rrrr." ".rbbr." ".rbbr." ".rrrr."]
	; corners in either order, cut to the image
	4x3 [pen off fill-pen green box 5x5 2x1] ["...." "..gg" "..gg"]
	6x4 [pen off fill-pen green triangle 0x0 5x0 0x3] ["gggggg" "ggggg." "ggg..." "......"]
	6x3 [pen blue triangle 0x0 4x0 0x2] ["bbbbb." "b.bb.." "bb...."]
	7x3 [pen red circle 3x1 1] ["..rrr.." ".r...r." "..rrr.."]
	7x3 [fill-pen green circle 3x1 1] ["..kkk.." ".kgggk." "..kkk.."]
	7x3 [pen red ellipse 1x0 4x2] ["..rrr.." ".r...r." "..rrr.."]
	; an image has no characters: text draws nothing
	3x1 [pen red text 0x0 "abc"] ["..."]
	; the commands it cannot show are consumed; their blocks are drawn
	4x2 [rotate 30 [pen red] push [line 0x0 1x0] clip 0x0 1x1 [line 0x1 3x1]] ["rr.." "rrrr"]
	; a line crossing the image from outside
	4x1 [pen red line -100x0 100x0] ["rrrr"]
][
	expect expected [grid draw size commands]
]

; Colours keep their alpha: transparent pixels stay transparent.
image: draw 2x1 [pen 255.0.0.255 line 0x0 1x0]
expect 255.0.0.255 [pick image 1]
; A given image is drawn on in place.
image: make image! [3x1 0.0.0]
expect true [same? image draw image [pen red line 1x0 2x0]]
expect ["krr"] [grid image]

; Malformed blocks: the error carries the block from the command on, and
; the whole block.
foreach commands [
	[line 1x1]
	[box 0x0]
	[10]
	[pen red "x"]
	[pen linear 255.0.0 "stop"]
	[fill-pen radial 0x0 5 red 1 blue]
	[pen nothing-bound-here]
	[pen pattern 4x4]
	[nonsense 1x1]
	[triangle 0x0 1x1]
	[circle 1x1]
	[ellipse 0x0 3]
	[text "no position"]
	[text 0x0 12]
	[font 12]
	[push]
	[matrix [1 0 0 1 0]]
	[arc 0x0 2x2 0]
	[line-width none]
	[line-pattern]
	[image 0x0]
	[shape [move]]
	[shape [jump 1x1]]
	[clip 0x0]
	[rotate 'pen 0x0]
	[transform 10 1 1]
	[polygon 0x0 1x1]
][
	expect-error 'script 'draw-invalid compose/only [draw 4x4 (commands)]
]
error: try [draw 4x4 [pen red line 1x1]]
expect [line 1x1] [error/arg1]
expect [pen red line 1x1] [error/arg2]
expect true [to-logic find form error "invalid Draw dialect input at: [line 1x1]"]

; A block that draws itself: directly, through push, in a shape.
itself: copy [pen red] append/only itself itself
expect-error 'script 'draw-infinite [draw 2x2 itself]
pushed: copy [push] append/only pushed pushed
expect-error 'script 'draw-infinite [draw 2x2 pushed]
outline: copy [move 0x0] append/only outline outline
expect-error 'script 'draw-infinite [draw 2x2 reduce ['shape outline]]
; The same block twice, one after the other, is no cycle.
twice: [line 0x0 1x0]
expect ["kk"] [grid draw 2x1 reduce [twice twice]]
; Nesting deeper than any loaded block stops with too-deep.
deep: copy [] loop 5000 [deep: reduce [deep]]
expect-error 'internal 'too-deep [draw 2x2 deep]

; Silent: the draw ends quietly, what was drawn stays.
system/view/silent?: true
expect ["rr.."] [grid draw 4x1 [pen red line 0x0 1x0 line 3x0 pen blue line 2x0 3x0]]
loops: copy [pen red line 0x0 0x0] append/only loops loops
expect ["r."] [grid draw 2x1 loops]
system/view/silent?: false

; Set-words mark the block at the value after them.
commands: [pen red start: line 0x0 1x0 [inner: box 0x0 0x0] finish:]
draw 2x2 commands
expect true [same? start at commands 4]
expect true [same? finish tail commands]
expect true [same? inner next first at commands 7]
