Zep [
	Title: "Default handlers on shown windows: radio groups, Esc, Tab focus"
	Purpose: {Windows are shown with view/no-wait (no terminal here, so
	the loop runs one pass without taking one over); events are made with
	make event! and given to system/view/awake as the backend gives them.}
]

radio: func [label on?] [make face! [type: 'radio text: label size: 8x1 data: on?]]
r1: radio "one" true
r2: radio "two" false
r3: radio "three" false
apart: make face! [type: 'panel size: 10x2 pane: reduce [radio "apart" true]]
field: make face! [type: 'field text: "" size: 8x1 flags: 'focusable]
button: make face! [type: 'button text: "OK" size: 4x1 flags: 'focusable]
window: make face! [
	type: 'window text: "radios" size: 30x8 offset: 0x0
	pane: reduce [r1 r2 r3 apart field button]
]
expect true [same? window view/no-wait window]
expect false [system/view/platform/all-windows-closed?]

; Clicking a radio sets it, clears the others of its pane (not those of
; another pane) and turns the click into a change.
changes: copy []
r2/actors: make object! [
	on-click: func [face event] [append changes 'click]
	on-change: func [face event] [append changes face/text]
]
system/view/awake make event! [type: 'click face: r2]
expect reduce [false true false] [reduce [r1/data r2/data r3/data]]
expect ["two"] [changes]
expect true [apart/pane/1/data]

; Tab moves the focus through the window's focusable faces; the window's
; selected face follows, and the backend gives it the focus.
tab: func [target] [system/view/awake make event! [type: 'key-down key: #"^-" face: target]]
expect 'stop [tab field]
expect true [same? button window/selected]
expect true [TUI-helpers/focused? button]
expect 'stop [tab button]
expect true [same? field window/selected]
expect true [TUI-helpers/focused? field]
expect false [TUI-helpers/focused? button]

; Esc closes every window of the screen, whatever face it reaches.
second: view/no-wait make face! [type: 'window text: "second" size: 10x3 offset: 2x2]
expect 2 [length? system/view/screens/1/pane]
expect 'stop [system/view/awake make event! [type: 'key key: #"^[" face: r3]]
expect [] [system/view/screens/1/pane]
expect true [system/view/platform/all-windows-closed?]
expect none [window/state]
expect none [second/state]
; Other keys, and Esc as a key-down, close nothing.
window: view/no-wait make face! [type: 'window text: "again" size: 10x3]
system/view/awake make event! [type: 'key key: #"q" face: window]
system/view/awake make event! [type: 'key-down key: #"^[" face: window]
expect false [system/view/platform/all-windows-closed?]
expect false [window/state/4]

; set-focus on a hidden window shows it again.
window/visible?: false
set-focus window
expect true [window/visible?]

; Turning GPU? off remakes every window's widgets (a new pane, new handles).
panel: make face! [type: 'window text: "panes" size: 10x3 pane: reduce [make face! [type: 'base size: 2x1]]]
view/no-wait panel
pane: panel/pane
handle: pane/1/state/1
system/view/GPU?: false
expect false [same? pane panel/pane]
expect true [same? first pane first panel/pane]
expect true [handle? pane/1/state/1]
expect false [handle = pane/1/state/1]
; Setting it to the value it has does nothing.
pane: panel/pane
system/view/GPU?: false
expect true [same? pane panel/pane]
unview/all
