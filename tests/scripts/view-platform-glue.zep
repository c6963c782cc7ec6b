Zep [
	Title: "Platform glue after start-up: screens, metrics, fonts, refresh-screens, draw; measures"
	Purpose: {Standard output is no terminal here: the screen has the
	backend's default size.}
]

platform: system/view/platform

; Start-up ran init: one screen, the console, with no window.
expect 1 [length? system/view/screens]
screen: first system/view/screens
expect 'screen [screen/type]
expect 0x0 [screen/offset]
expect platform/get-screen-size 0 [screen/size]
expect [] [screen/pane]
expect true [handle? screen/state/1]
expect true [screen/state/1 = platform/make-null-handle]
expect reduce [0 none [1]] [next screen/state]
expect true [same? screen get-current-screen]
expect true [screen/state/1 = platform/get-current-screen]
expect true [platform/all-windows-closed?]
expect [2x0 0x0] [select system/view/metrics/paddings 'check]
expect [2x0 0x0] [select system/view/metrics/paddings 'radio]
expect 255.255.255 [select system/view/metrics/colors 'tab-panel]
expect 10.10.10 [platform/version]
; The font names of the platform's row (this system is Linux).
expect 'Linux [system/platform]
fonts: system/view/fonts
expect ["Monospace" "DejaVu Sans" "Times New Roman"] [reduce [fonts/fixed fonts/sans-serif fonts/serif]]
expect ["Monospace" "DejaVu Sans" "Times New Roman"] [reduce [font-fixed font-sans-serif font-serif]]

; The terminal reports no screens: refresh-screens fails and changes nothing.
expect-error 'script 'expect-arg [platform/refresh-screens]
expect true [same? screen first system/view/screens]
expect 1 [length? system/view/screens]

; A backend that reports screens (handles here are integers): a known
; screen moves to its place and takes the new geometry, an unknown one is
; added, one no longer reported gives its windows to the first.
reported: none
platform/fetch-all-screens: does [reported]
window1: view/no-wait make face! [type: 'window text: "one" size: 10x3]
window2: view/no-wait make face! [type: 'window text: "two" size: 10x3]
expect true [same? window2 last screen/pane]
reported: reduce [
	reduce [10x0 200x100 2.0 7]
	reduce [0x0 160x48 2.0 screen/state/1]
]
platform/refresh-screens
expect 2 [length? system/view/screens]
other: first system/view/screens
expect [screen 10x0 100x50 2.0 7] [reduce [other/type other/offset other/size other/data other/state/1]]
expect reduce [0 none [1]] [next other/state]
expect true [same? screen second system/view/screens]
expect [0x0 80x24 2.0] [reduce [screen/offset screen/size screen/data]]
expect 7 [platform/get-current-screen]
expect true [same? other get-current-screen]
reported: reduce [reduce [0x0 80x24 1.0 7]]
platform/refresh-screens
expect 1 [length? system/view/screens]
expect [80x24 1.0] [reduce [other/size other/data]]
expect ["one" "two"] [collect [foreach w other/pane [keep w/text]]]
expect true [same? other window1/parent]
expect [] [screen/pane]
expect false [platform/all-windows-closed?]
unview/all
expect [] [other/pane]
expect true [platform/all-windows-closed?]
; No screen reported: nothing is taken away.
reported: []
platform/refresh-screens
expect 1 [length? system/view/screens]

; draw: a pair makes the image; an empty size draws nothing.
image: draw 0x0 []
expect 0x0 [image/size]
image: draw 10x10 []
expect 10x10 [image/size]
expect 255.255.255.0 [pick image 1]
image: draw/transparent 10x10 []
expect true [transparent = pick image 55]
expect 255 [pick pick image 100 4]
given: make image! 3x2
expect true [same? given draw given []]

; Measures: a rich-text face is measured through the text-box metrics,
; other faces through size-text; caret functions need rich text.
rich: make face! [type: 'rich-text text: "ab^/cde" size: 10x5]
expect make point2D! [3 2] [size-text rich]
expect make point2D! [5 2] [size-text make face! [type: 'text text: "hello^/you"]]
expect make point2D! [3 1] [size-text/with make face! [type: 'text text: "x"] "abc"]
expect none [size-text make face! [type: 'text]]
expect make point2D! [0 0] [caret-to-offset rich 1]
expect make point2D! [1 1] [caret-to-offset/lower rich 1]
expect make point2D! [1 1] [caret-to-offset rich 5]
expect 5 [offset-to-caret rich 1x1]
expect 6 [offset-to-char rich make point2D! [2.0 1.0]]
expect-error 'script 'face-type [caret-to-offset make face! [type: 'text text: "a"] 1]
expect none [offset-to-caret make face! [type: 'rich-text] 0x0]
