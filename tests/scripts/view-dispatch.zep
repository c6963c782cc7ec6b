Zep [
	Title: "Event dispatch: global handlers, capture, actors, bubbling, close"
	Purpose: {Events are made with make event! and given to
	system/view/awake as the backend gives them; no terminal is needed.}
]

log: copy []
; An actor or handler that logs its tag and answers the given value.
logger: func [tag answer] [
	if all [word? :answer find [none false] answer] [answer: get answer]
	func [face event] compose/only [append log quote (tag) first (reduce [:answer])]
]
actors: func [tag answers [block!] /local spec object] [
	spec: copy []
	foreach [type answer] answers [append spec reduce [to set-word! rejoin ["on-" type] none]]
	object: make object! spec
	foreach [type answer] answers [set in object to word! rejoin ["on-" type] logger tag answer]
	object
]
link: func [parent children [block!]] [
	parent/pane: children
	foreach child children [child/parent: parent]
	parent
]
screen: make face! [type: 'screen state: reduce [none 0 none reduce [1]]]
window: make face! [type: 'window state: reduce [none 0 none true]]
panel: make face! [type: 'panel]
button: make face! [type: 'button]
link screen reduce [link window reduce [link panel reduce [button]]]
; Closing a window takes it out of the first screen of system/view/screens
; that holds it.
append system/view/screens screen
click: make event! [type: 'click face: button]

; The default handlers run in the order they were registered, reversed.
expect [esc tab field-sync reactors radio enter debug dragging] [extract system/view/handlers 2]

; Handlers from the head, then the face's actor, then the parents' actors.
insert-event-func 'first-in logger 'first-in none
insert-event-func 'last-in logger 'last-in false
button/actors: actors 'button [click none]
panel/actors: actors 'panel [click none down none]
window/actors: actors 'window [click none]
expect none [system/view/awake click]
expect [last-in first-in button panel window] [log]

; Bubbling ends at an actor answering done or continue; a parent's stop
; becomes the answer of the whole dispatch.
foreach [answers trail result] [
	[done none none] [button] done
	[continue none none] [button] continue
	[none done none] [button panel] none
	[none none stop] [button panel window] stop
	[yes stop none] [button panel window] stop
	[yes none none] [button panel window] yes
][
	button/actors: actors 'button reduce ['click answers/1]
	panel/actors: actors 'panel reduce ['click answers/2]
	window/actors: actors 'window reduce ['click answers/3]
	clear log
	if result = 'none [result: none]
	expect result compose [system/view/awake click]
	expect trail compose [remove/part log 2 log]
]

; A handler's answer other than an event, none or false ends everything:
; done reaches the backend as consumed.
remove-event-func 'first-in
insert-event-func 'stopper logger 'stopper 'done
clear log
expect 'done [system/view/awake click]
expect [stopper] [log]
remove-event-func 'stopper
; A handler failing answers no value: the dispatch ends there too.
insert-event-func 'failing [do make error! "handler failed" none]
clear log
expect true [unset? system/view/awake click]
expect [] [log]
remove-event-func 'failing

; An event returned by a handler replaces the event for the rest.
button/actors: actors 'button [click none dbl-click done]
insert-event-func 'replacer [make event! [type: 'dbl-click face: face]]
clear log
expect 'done [system/view/awake click]
expect [last-in button] [log]
remove-event-func 'replacer
remove-event-func 'last-in

; An event without a face is dropped before any handler runs.
insert-event-func 'spy logger 'spy none
clear log
expect true [unset? system/view/awake make event! [type: 'click]]
expect [] [log]
remove-event-func 'spy

; The capture pass: with capturing? on, on-detect runs from the outermost
; ancestor down, and stop or done from any of them skips the actors.
detector: func [tag answer] [
	make object! [on-detect: logger tag answer on-click: logger rejoin [tag "-click"] none]
]
screen/actors: detector 'screen none
window/actors: detector 'window none
panel/actors: detector 'panel none
button/actors: detector 'button none
clear log
system/view/awake click
expect ["button-click" "panel-click" "window-click" "screen-click"] [log]
system/view/capturing?: true
clear log
system/view/awake click
expect [screen window panel button "button-click" "panel-click" "window-click" "screen-click"] [log]
window/actors: detector 'window 'done
clear log
expect 'done [system/view/awake click]
expect [screen window] [log]
panel/actors: detector 'panel 'stop
window/actors: detector 'window none
clear log
expect 'stop [system/view/awake click]
expect [screen window panel] [log]
system/view/capturing?: false
screen/actors: window/actors: panel/actors: button/actors: none

; do-actor: the actor of a type, or no value when the face has none.
button/actors: actors 'button [down 42]
expect 42 [do-actor button none 'down]
expect true [unset? do-actor button none 'up]
expect true [unset? do-actor panel none 'down]
expect true [unset? do-actor button none 'no-such-type]

; Closing: continue keeps the window; otherwise it leaves its screen and the
; answer is stop for a window running the blocking loop, done when not.
close: make event! [type: 'close face: window]
window/actors: actors 'window [close continue]
expect 'continue [system/view/awake close]
expect true [same? window first screen/pane]
window/actors: none
expect 'stop [system/view/awake close]
expect [] [screen/pane]
window2: make face! [type: 'window state: reduce [none 0 none false]]
link screen reduce [window2]
expect 'done [system/view/awake make event! [type: 'close face: window2]]
expect [] [screen/pane]
window3: make face! [type: 'window]
link screen reduce [window3]
expect none [system/view/awake make event! [type: 'close face: window3]]
expect [] [screen/pane]

; insert-event-func refuses a name or a function already there.
count: length? system/view/handlers
f: func [face event] [none]
expect true [same? :f insert-event-func 'mine :f]
expect none [insert-event-func 'mine func [face event] [none]]
expect none [insert-event-func 'other :f]
expect none [insert-event-func 'esc [none]]
expect count + 2 [length? system/view/handlers]
expect 'mine [first system/view/handlers]
remove-event-func :f
expect count [length? system/view/handlers]
remove-event-func 'nothing-there
expect count [length? system/view/handlers]
expect-error 'script 'invalid-arg [remove-event-func :f]
; A block becomes a function whose set-words are its own.
g: insert-event-func 'block-handler [kept: 1 none]
expect true [function? :g]
expect false [value? 'kept]
remove-event-func 'block-handler

; do-no-sync: syncing is off inside and back on after, also after an error.
expect true [system/view/auto-sync?]
expect false [do-no-sync [system/view/auto-sync?]]
expect true [system/view/auto-sync?]
expect-error 'user 'message [do-no-sync [do make error! "inside"]]
expect true [system/view/auto-sync?]

; do-events without any window runs nothing.
expect true [unset? do-events]
expect true [unset? do-events/no-wait]
