Zep [
	Title: "system/view/platform, TUI-helpers and the backend's global routines"
	Purpose: {What the view engine reaches of the terminal backend, without
	a terminal: the objects' fields, widgets made, updated and destroyed,
	and the routines' answers and errors.}
]

platform: system/view/platform
expect [
	mouse-event? make-null-handle fetch-all-screens get-current-screen all-windows-closed?
	refresh-screens get-screen-size size-text on-change-facet update-text update-font
	update-para destroy-view detach-image update-view refresh-window redraw show-window
	make-view draw-image draw-face do-event-loop exit-event-loop request-font request-file
	request-dir text-box-metrics update-scroller set-dark-mode support-dark-mode? toggle-GPU
	init version build product
] [words-of platform]
expect [
	check-color-support focused? widget-data set-face-ui make-progress-ui make-text-list-ui
	make-checkbox-ui make-radio-ui get-files request-file request-dir
] [words-of TUI-helpers]
expect reduce [false 10.10.10 1000 0] [reduce [platform/mouse-event? platform/version platform/build platform/product]]
expect "#[handle! null 00000000h]" [mold platform/make-null-handle]
expect "#[handle! null 00000000h]" [mold null-handle]
expect none [platform/fetch-all-screens]
expect 80x24 [platform/get-screen-size 0]
expect false [platform/support-dark-mode?]
expect false [send-event-os make event! [type: 'click] false]
expect reduce [true false] [reduce [event? make event! [type: 'key] event? 1]]

; find-flag?: a word facet, or the first word or lit-word of a block
; facet, compared without case.
foreach [facet flag result] [
	modal modal true
	Modal modal true
	[popup modal] modal true
	['modal] modal true
	["modal"] modal false
	[popup] modal false
	5 modal false
	#(none) modal false
][
	expect get result [find-flag? :facet flag]
]

; size-text: the face text or the given one, unwrapped.
f: make face! [type: 'text text: "ab^/cde"]
expect "(3.0, 2.0)" [mold platform/size-text f none]
expect "(2.0, 1.0)" [mold platform/size-text f "中"]
f/text: none
expect none [platform/size-text f none]
expect-error 'script 'invalid-type [platform/size-text f 12]

show-face: func [face parent][
	face/state: reduce [
		platform/make-view face either parent [parent/state/1] [null-handle] 0 none false
	]
	face
]

; make-view: a window's offset becomes 0x0; a pair offset becomes a point.
win: show-face make face! [type: 'window offset: 5x5 size: 10x4] none
expect "(0.0, 0.0)" [mold win/offset]
child: show-face make face! [type: 'base offset: 1x2 size: 3x1 text: "hi"] win
expect "(1.0, 2.0)" [mold child/offset]
expect "#[handle! window" [copy/part mold child/state/1 16]
expect-error 'script 'invalid-arg [show-face make face! [type: 'base flags: [focusable 5]] win]
expect-error 'script 'invalid-arg [show-face make face! [type: 'base flags: 'sticky] win]
expect-error 'script 'invalid-arg [platform/draw-face make face! [flags: 'sticky] []]
f: make face! []
expect true [same? f platform/draw-face f []]

; update-view: a block holding a non-object is refused before any face of
; it is updated; a screen is left alone; the mask is reset after the update.
; (auto-sync? off: the change waits for the routine instead of a show)
system/view/auto-sync?: false
child/visible?: false
expect 512 [child/state/2]
expect-error 'script 'invalid-type [platform/update-view reduce [child 1]]
expect 512 [child/state/2]
expect-error 'script 'invalid-type [platform/update-view 1]
platform/update-view reduce [child]
expect 0 [child/state/2]
system/view/auto-sync?: true
screen: make face! [type: 'screen state: reduce [null-handle 4 none false]]
platform/update-view screen
expect 4 [screen/state/2]

; The TUI-helpers routines.
expect reduce [false 0] [reduce [TUI-helpers/focused? f TUI-helpers/widget-data f]]
expect true [same? f TUI-helpers/set-face-ui f "[x]"]
expect true [same? child TUI-helpers/set-face-ui child "[x]"]
expect reduce [true false] [reduce [TUI-helpers/focused? win TUI-helpers/focused? child]]

; Fonts and paras.
font: make font! [name: "x" state: [1]]
platform/update-font font 4
expect [1] [font/state]
platform/update-font font 0
expect none [font/state]
expect true [same? font platform/request-font font none false]
shown: make face! [state: reduce [null-handle 0 none false]]
platform/update-para shown 0
expect 262144 [shown/state/2]

; text-box-metrics is for rich-text faces.
expect-error 'script 'face-type [platform/text-box-metrics child 0 4]
expect none [platform/text-box-metrics make face! [type: 'rich-text] 0 4]
expect 2 [platform/text-box-metrics make face! [type: 'rich-text size: 9x9 text: "a^/b"] none 4]

; on-change-facet: removing lines of a text-list lowers an integer
; selection to what is left; clearing it resets it to 0.
tl: show-face make face! [type: 'text-list size: 5x3 data: ["a" "b" "c"] selected: 3] win
expect true [same? tl platform/on-change-facet tl 'data at tl/data 3 'remove none 2 1]
expect 2 [tl/selected]
platform/on-change-facet tl 'data tl/data 'clear none 0 3
expect 0 [tl/selected]
expect 0 [TUI-helpers/widget-data tl]
; A face without a widget is left alone.
loose: make face! [type: 'text-list data: ["a"] selected: 1]
platform/on-change-facet loose 'data loose/data 'clear none 0 1
expect 1 [loose/selected]

; draw-image leaves an empty image alone.
img: make image! 0x0
expect true [same? img platform/draw-image img []]

; destroy-view frees the whole tree: every face is shown no more.
win/pane: reduce [child tl]
platform/destroy-view win false
expect reduce [none none none] [reduce [win/state child/state tl/state]]
expect false [TUI-helpers/focused? win]
