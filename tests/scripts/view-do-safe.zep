Zep [
	Title: "do-safe: errors in actor code are reported and go no further"
]

; stop-events is what a halt request calls; here it only records.
log: copy []
stop-events: func [] [append log 'stopped]

expect 3 [do-safe [1 + 2]]
expect true [unset? do-safe [do make error! "boom"]]
expect true [unset? do-safe [1 / 0]]
expect true [unset? do-safe [throw 5]]
expect 'after [catch [do-safe [throw 5] 'after]]
expect true [unset? do-safe [throw/name 'other 'console]]
expect [] [log]
; The console's halt request ends the event loop.
expect true [unset? do-safe [throw/name 'halt-request 'console]]
expect [stopped] [log]

; A failing actor answers no value: the event still bubbles to the parent,
; whose answer other than stop leaves the answer as it was.
parent: make face! [type: 'panel]
child: make face! [type: 'button]
parent/pane: reduce [child]
child/parent: parent
child/actors: make object! [on-click: func [face event] [append log face/no-such-field]]
parent/actors: make object! [on-click: func [face event] [append log 'parent 'done]]
clear log
expect true [unset? system/view/awake make event! [type: 'click face: child]]
expect [parent] [log]
print "end"
