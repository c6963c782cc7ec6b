Zep [
	Title: "The GUI event loop without a terminal: timers, time events, loop levels"
	Purpose: {Standard input is no terminal here: the loop runs its cycles
	without taking the terminal over, and writes nothing to it.}
]

fast: make object! [name: "fast"]
slow: make object! [name: "slow"]
log: copy []
system/view/awake: func [event] [
	append log event/face/name
	if all [event/face = slow  2 = length? log] [
		; An error in a handler is absorbed: the loop goes on.
		do make error! "in a handler"
	]
	if 6 <= length? log [exit-event-loop]
	'done
]
_add-rate-timer fast 40
_add-rate-timer slow 100
expect false [do-event-loop false]
; The loop ends after the cycle that asked: both timers may fire in it.
expect true [to-logic find [6 7] length? log]
expect true [to-logic find log "slow"]
expect "fast" [first log]

; Events keep their fields after the handler returned.
kept: none
system/view/awake: func [event] [kept: event exit-event-loop]
expect false [do-event-loop false]
expect 'time [kept/type]
expect true [kept/face = fast]
expect 0x0 [kept/offset]

; A nested level ends on its own; the outer one goes on until asked.
_remove-rate-timer slow
levels: copy []
system/view/awake: func [event] [
	append levels length? levels
	if 1 = length? levels [do-event-loop false append levels 'inner-ended]
	if 2 = length? levels [exit-event-loop]
	if 5 <= length? levels [exit-event-loop]
]
expect false [do-event-loop false]
expect [0 1 inner-ended 3 4] [levels]

; A no-wait cycle with no input returns at once; exiting with no loop
; running leaves nothing to end later.
_remove-rate-timer fast
expect false [do-event-loop true]
exit-event-loop
t: now/precise
wait 0.05
expect true [(difference now/precise t) < 0:00:01]
