Zep [
	Title: "event!: made from a spec, read by path and pick, set, formed, compared"
]

e: make event! [type: 'click offset: 3x4 flags: [shift down]]
expect 'click [e/type]
expect 3x4 [e/offset]
expect [down shift] [e/flags]
expect true [e/shift?]
expect true [e/down?]
expect false [e/ctrl?]
expect none [e/face]
expect none [e/window]
expect 0 [e/picked]
expect none [e/orientation]

; Every flag word, listed in a fixed order; command is never listed.
all-flags: make event! [flags: [command alt shift control aux-down alt-down mid-down down away bogus]]
expect [away down mid-down alt-down aux-down control shift alt] [all-flags/flags]
expect true [all [
	all-flags/away? all-flags/down? all-flags/mid-down? all-flags/alt-down?
	all-flags/aux-down? all-flags/ctrl? all-flags/shift?
]]

k: make event! [key: #"a"]
expect #"a" [k/key]
expect 0 [k/picked]
expect none [k/type]

; A blank event: from an integer or an empty block.
foreach spec [10 []] [
	b: make event! spec
	expect none [b/type]
	expect none [b/face]
	expect none [b/window]
	expect 0x0 [b/offset]
	expect 0 [b/picked]
	expect [] [b/flags]
	expect none [b/key]
]

; Values from bound words; the face and window objects; picked; a point.
f: make object! [name: "f"]
kind: 'over
where: (1.5, 2.5)
m: make event! [type: kind face: f window: :f offset: where picked: 7 unknown: 1]
expect 'over [m/type]
expect true [same? f m/face]
expect true [same? f m/window]
expect where [m/offset]
expect 7 [m/picked]
; Values of other types are ignored.
ignored: make event! [face: "not an object" offset: 1 picked: 1.5 key: 65 type: 3]
expect none [ignored/face]
expect 0x0 [ignored/offset]
expect 0 [ignored/picked]
expect none [ignored/key]
expect none [ignored/type]

; Only the type can be set, and only to a word.
e/type: 'over
expect 'over [e/type]
expect-error 'script 'bad-path-set [e/offset: 1x1]
expect-error 'script 'bad-path-set [e/type: "over"]
expect-error 'script 'not-event-type [e/type: 'nothing]
expect-error 'script 'not-event-type [make event! [type: 'nothing]]
expect-error 'script 'invalid-path [e/nothing]

; pick by index and by word.
expect e/type [pick e 'type]
expect e/type [pick e 1]
expect [down shift] [pick e 7]
expect-error 'script 'out-of-range [pick e 16]
expect-error 'script 'out-of-range [pick e 0]
expect-error 'script 'cannot-use [pick e 'nothing]

expect "event" [form e]
expect "event" [mold e]
expect "[event event]" [mold reduce [e k]]
expect true [e = k]
expect true [strict-equal? e k]
expect false [e = 1]
expect true [event? e]
expect false [event? 1]

; The values an event holds live as long as the event.
events: copy []
repeat i 200 [append events make event! compose [face: (make object! [n: i]) picked: (i)]]
recycle
expect 200 [events/200/face/n]
expect 17 [events/17/picked]
