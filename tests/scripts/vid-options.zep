Zep [
	Title: "VID options: positional values, keywords, actors, fonts, panels, sizing and errors"
]

; The first face of a one-face layout.
face-of: func [spec [block!]] [first select layout spec 'pane]

; Positional values and sizing from content: a spec and the expected
; values of face fields.
foreach [spec checks] [
	[text "x" 30] [size 30x1 text "x"]
	[text 30 "a much longer text than thirty cells"] [size 30x1]
	[text "x" tight] [size 1x1]
	[text tight "x"] [size 10x1]
	[text "a much longer text"] [size 18x1]
	[button "OK"] [size 5x1]
	[text "x" 4x3] [size 4x3]
	[base 1.2.3 4.5.6] [color 1.2.3]
	[base #F00] [color 255.0.0]
	[base #00FF0080] [color 0.255.0.128]
	[text "x" #"c" 5x2] [size 5x2]
	[check "on" true] [data #(true) size 5x1]
	[check "a long label"] [size 14x1]
	[slider 50%] [data 50%]
	[field hidden disabled] [visible? #(false) enabled? #(false)]
	[text-list select 2] [selected 2]
	[text-list data ["a" "abc"]] [size 20x10]
	[text-list data ["a" "an item wider than the list"]] [size 27x10]
	[drop-list data ["a"] "a caption wider than the list"] [size 20x1]
	[drop-down data ["a"] "a caption wider than the list"] [size 29x1]
	[field default "abc"] [data "abc"]
	[text extra 1 + 2 "x"] [extra 3 text "x"]
	[text data [1 2] "x"] [data [1 2]]
	[base rate 10] [rate 10]
	[base rate 0:0:1] [rate 0:00:01]
	[h1 "Big"] [size 10x1]
][
	face: face-of spec
	foreach [field value] checks [
		expect value compose [select face (to lit-word! field)]
	]
]
expect 4.5.6 [get in select face-of [base 1.2.3 4.5.6] 'font 'color]

; Options go to face/options, merged with what layout adds.
face: face-of [field hint "name" options [sync: 1] cursor I-beam loose default 5]
foreach [key value] [hint "name" sync 1 cursor I-beam drag-on down default 5 style field] [
	expect value compose [select face/options (to lit-word! key)]
]
expect 5 [face/data]

; A loose face may be dragged only inside its parent, unless its options
; give bounds of their own.
win: layout [text "a" base 4x2 loose]
bounds: win/pane/2/actors/on-drag-start win/pane/2 none
expect [0x0 13x2] [reduce [bounds/min bounds/max]]
put win/pane/2/options 'bounds [0x0 1x1]
expect none [win/pane/2/actors/on-drag-start win/pane/2 none]

; Fonts: option fonts are filled from the defaults; a face font is copied
; under the option's fields; styles toggle.
system/view/fonts/system: "Sys" system/view/fonts/size: 9
face: face-of [text font-size 12 bold italic "x"]
expect [12 "Sys" [bold italic]] [reduce [face/font/size face/font/name face/font/style]]
face: face-of [text font [size: 20 color: 1.1.1] font-name "Mono" underline]
expect [20 "Mono" 1.1.1 underline] [reduce [face/font/size face/font/name face/font/color face/font/style]]
face: face-of [h1 "x" font-color #00F]
expect [32 0.0.255 "Sys"] [reduce [face/font/size face/font/color face/font/name]]
face: face-of [h2 "x"]
expect [26 #(none)] [reduce [face/font/size face/font/name]]
expect 'bold [get in select face-of [text bold] 'font 'style]
expect-error 'script 'vid-invalid-syntax [layout [field font-size 12 bold bold]]
expect-error 'script 'vid-invalid-syntax [layout [text font-size "12"]]
size-word: 14
expect 14 [get in select face-of [text font-size size-word] 'font 'size]

; Paras: alignment words and wrapping.
face: face-of [text "x" center middle wrap]
expect [center middle #(true)] [reduce [face/para/align face/para/v-align face/para/wrap?]]
expect false [get in select face-of [area no-wrap right] 'para 'wrap?]

; Flags: added to the template's flags.
expect [focusable password] [select face-of [field password] 'flags]
expect [all-over no-border] [select face-of [base all-over no-border] 'flags]

; Errors: a second string ends the face; the bad value and the two after
; it are shown; an issue that is not a colour shows itself in a block.
err: try [layout [button "a" "b" 1]]
expect [vid-invalid-syntax ["b" 1]] [reduce [err/id err/arg1]]
err: try [layout [base #FF]]
expect [vid-invalid-syntax [#FF]] [reduce [err/id err/arg1]]
expect-error 'script 'vid-invalid-syntax [layout [text "a" 2x2 3x3]]
expect-error 'script 'vid-invalid-syntax [layout [text 4x1 5]]
expect-error 'script 'vid-invalid-syntax [layout [text hint 5]]
expect-error 'script 'vid-invalid-syntax [layout [tab-panel ["A" "B"]]]

; Actors: a bare block is the style's default actor; the later definition
; of one event wins; a leading local block makes locals; a get-word names
; a function; actors of the style's template are kept.
log: copy []
face: face-of [button on-click [append log 1] [append log 2]]
face/actors/on-click face none
expect [2] [log]
face: face-of [button [local [x y] x: 1]]
expect [[trace] face [object!] event [event! none!] /local x y] [spec-of :face/actors/on-click]
handler: func [face event] [append log 'named]
face: face-of [field :handler on-key [1]]
expect true [same? :handler :face/actors/on-enter]
expect true [function? :face/actors/on-key]
win: layout [style clicky: button [append log 'style] clicky on-down [append log 'down]]
expect true [all [object? win/pane/1/actors function? :win/pane/1/actors/on-click function? :win/pane/1/actors/on-down]]
win/pane/1/actors/on-click win/pane/1 none
expect [2 style] [log]

; rate with now calls on-time once when the face is placed, rate alone not.
ticks: 0
layout [base rate 10 now on-time [ticks: ticks + 1]]
expect 1 [ticks]
layout [base rate 10 on-time [ticks: ticks + 1]]
expect 1 [ticks]
; Only a literal rate takes now: after a word, now is no option.
ten: 10
expect 10 [select face-of [base rate ten] 'rate]
expect-error 'script 'vid-invalid-syntax [layout [base rate ten now]]

; with and init run bound to the face; focus presets the window's
; selected face.
win: layout [text "a" field "b" focus with [extra: size]]
expect true [same? win/selected win/pane/2]
expect 10x1 [win/pane/2/extra]

; Images: scaled by a percent, sized by a width keeping their ratio; an
; image face makes its own image.
img: make image! 10x4
expect 5x2 [select face-of [image img 50%] 'size]
expect 5x2 [select face-of [base img 5] 'size]
expect (make point2D! [3 1.2]) [select face-of [base img 3] 'size]
expect 10x4 [select face-of [base img true] 'size]
expect 40x20 [made: select face-of [image] 'image made/size]
expect true [image? select face-of [base data img] 'image]

; draw blocks: colours decoded, set-words set to their place.
face: face-of [base draw [pen #F00 mark: line 1x1 2x2 [fill-pen #00F]]]
expect [pen 255.0.0 mark: line 1x1 2x2 [fill-pen 0.0.255]] [face/draw]
expect [line 1x1 2x2 [fill-pen 0.0.255]] [mark]
; a block that holds itself is walked once (drawing it is draw-infinite)
looped: [pen #F00 again: line 0x0 1x1]
append/only looped looped
face: face-of compose/only [base draw (looped)]
expect true [same? looped face/draw]
expect 255.0.0 [second looped]
expect 'line [first again]

; Panels: content laid out inside, sized from it; tab panels get a page
; per title, every page the tab panel's size.
face: face-of [panel [text "a" text "b"]]
expect [23x3 2] [reduce [face/size length? face/pane]]
face: face-of [group-box "Box" [button "b"]]
expect [7x3 "Box"] [reduce [face/size face/text]]
face: face-of [panel 30x5 [text "a"]]
expect 30x5 [face/size]
tab: face-of [tab-panel ["A" [text "a"] "B" [button "b" return button "c"]]]
expect ["A" "B"] [tab/data]
expect [2 panel panel] [reduce [length? tab/pane tab/pane/1/type tab/pane/2/type]]
expect [13x6 13x6 13x6] [reduce [tab/size tab/pane/1/size tab/pane/2/size]]
expect [1 2] [reduce [length? tab/pane/1/pane length? tab/pane/2/pane]]
tab: face-of [tab-panel 40x10 ["A" [text "a"]]]
expect [40x10 40x10] [reduce [tab/size tab/pane/1/size]]

; Reactions: a face's react block sees the face as FACE and runs at once;
; later waits for the first change; a body react has no face.
win: layout [
	s: slider 20%
	t: text react [face/text: form s/data]
	u: text react later [face/text: form s/data]
	react [s/extra: s/data]
]
expect ["20%" #(none) 20%] [reduce [t/text u/text s/extra]]
s/data: 50%
expect ["50%" "50%" 50%] [reduce [t/text u/text s/extra]]
expect-error 'script 'vid-invalid-syntax [layout [text react 5]]

; make-face reads options alone.
face: make-face/spec 'button ["Go" 10x2 [append log 'go]]
expect ["Go" 10x2 0x0] [reduce [face/text face/size face/offset]]
expect true [function? :face/actors/on-click]
expect #(none) [system/view/VID/opts-proto/text]
face: make-face/offset/size 'text 3x4 20x2
expect [3x4 20x2 text] [reduce [face/offset face/size face/type]]
err: try [make-face 'no-such-style]
expect [face-type no-such-style] [reduce [err/id err/arg1]]

; The helpers on their own.
vid: system/view/VID
record: make object! [options: none]
expect 2 [vid/add-option record [a: 1 b: 2]]
vid/add-option record [b: 3 c: 4]
expect [a: 1 b: 3 c: 4] [record/options]
record: make object! [font: none para: none]
expect true [vid/add-flag record 'font 'style 'bold]
expect true [vid/add-flag record 'font 'style 'italic]
expect false [vid/add-flag record 'font 'style 'bold]
expect [italic] [record/font/style]
expect false [vid/add-flag record 'para 'wrap? none]
expect 14 [vid/fetch-value [size-word]]
pos: [font-size 12 next]
expect 12 [vid/fetch-argument integer! pos]
expect [12 next] [pos]
