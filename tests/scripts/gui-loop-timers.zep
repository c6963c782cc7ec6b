Zep [
	Title: "The GUI event loop without a terminal: timers, time events, loop levels"
	Purpose: {Standard input is no terminal here: the loop runs its cycles
	without taking the terminal over, and writes nothing to it. Faces get
	their widgets and rate timers through system/view/platform.}
]

platform: system/view/platform
show-face: func [face parent][
	face/state: reduce [
		platform/make-view face either parent [parent/state/1] [null-handle] 0 none false
	]
	face
]
; A window with two timed faces: every 40 ms and every 100 ms. The end of
; the outermost loop frees every window, so each part makes them anew.
setup: does [
	win: show-face make face! [type: 'window size: 10x2 extra: "win"] none
	fast: show-face make face! [type: 'base size: 1x1 extra: "fast" rate: 25] win
	slow: show-face make face! [type: 'base size: 1x1 extra: "slow" rate: 10] win
	win/pane: reduce [fast slow]
	platform/show-window win/state/1
]

setup
log: copy []
system/view/awake: func [event] [
	append log event/face/extra
	if all [event/face = slow  2 = length? log] [
		; An error in a handler is absorbed: the loop goes on.
		do make error! "in a handler"
	]
	if 6 <= length? log [platform/exit-event-loop]
	'done
]
expect false [platform/do-event-loop false]
; The loop ends after the cycle that asked: both timers may fire in it.
expect true [to-logic find [6 7] length? log]
expect true [to-logic find log "slow"]
expect "fast" [first log]
; The end of the outermost loop destroyed the windows.
expect none [win/state]
expect none [fast/state]

; Events keep their fields after the handler returned.
setup
kept: none
system/view/awake: func [event] [kept: event platform/exit-event-loop]
expect false [platform/do-event-loop false]
expect 'time [kept/type]
expect true [kept/face = fast]
expect 0x0 [kept/offset]

; A nested level ends on its own; the outer one goes on until asked.
setup
slow/rate: none
platform/update-view slow
levels: copy []
system/view/awake: func [event] [
	append levels length? levels
	if 1 = length? levels [platform/do-event-loop false append levels 'inner-ended]
	if 2 = length? levels [platform/exit-event-loop]
	if 5 <= length? levels [platform/exit-event-loop]
]
expect false [platform/do-event-loop false]
expect [0 1 inner-ended 3 4] [levels]

; A face taken out of a window (destroy-view with false) ends no loop
; level; its timer goes with its widget.
setup
count: 0
system/view/awake: func [event] [
	count: count + 1
	if count = 1 [platform/destroy-view slow false]
	if count = 4 [platform/exit-event-loop]
]
expect false [platform/do-event-loop false]
expect 4 [count]

; A no-wait cycle with no input returns at once; exiting with no loop
; running leaves nothing to end later.
expect false [platform/do-event-loop true]
platform/exit-event-loop
t: now/precise
wait 0.05
expect true [(difference now/precise t) < 0:00:01]
