Zep [
	Title: "Reactivity: reactors, react, relate, the reaction queue"
]

; The text of the first line of an error's report.
report: func [code [block!] /local text] [
	text: form try code
	copy/part text find text #"^/"
]

; ---- react: runs at once (not with /later) and on every change ---------------------

r: make reactor! [a: 1 b: 2]
reaction: [r/b: r/a * 2]
expect reaction [react reaction]
expect 2 [r/b]
r/a: 5
expect 10 [r/b]
expect reaction [react? r 'a]
expect none [react? r 'b]

r2: reactor [a: 1 b: 0]
react/later [r2/b: r2/a + 100]
expect 0 [r2/b]
r2/a: 2
expect 102 [r2/b]

; Words alone and paths that meet no reactor make no relation.
plain: make object! [a: 1]
expect none [react [plain/a r r2]]

; A path through a function, an unset word or an error value stops the search.
clear-reactions
f: func [] [r]
unset 'nothing
err: make error! "x"
expect none [react [f/a]]
expect none [react [nothing/a]]
expect none [react [err/a]]
holder: make object! [fn: :f]
expect none [react [holder/fn/a]]
expect [] [copy system/reactivity/relations]
; Nested: r/inner is a source for x when it is a reactor itself.
r3: reactor [inner: reactor [x: 1] y: 0]
react [r3/y: r3/inner/x * 3]
r3/inner/x: 4
expect 12 [r3/y]
; Inside parens and nested blocks, in get-paths and lit-paths.
r4: reactor [a: 1]
seen: copy []
react [if true [(append seen :r4/a)]]
r4/a: 2
expect [1 2] [seen]

; ---- Chains, cycles and the queue ------------------------------------------------------

clear-reactions
c1: reactor [v: 0]
c2: reactor [v: 0]
c3: reactor [v: 0]
react [c2/v: c1/v + 1]
react [c3/v: c2/v + 1]
c1/v: 10
expect [10 11 12] [reduce [c1/v c2/v c3/v]]

; Two reactions that change each other's sources run once each per change.
clear-reactions
runs: copy []
p: reactor [x: 0]
q: reactor [x: 0]
react/later [append runs 'p->q q/x: p/x + 1]
react/later [append runs 'q->p p/x: q/x + 1]
p/x: 1
expect [p->q q->p] [runs]
expect [3 2] [reduce [p/x q/x]]
clear runs
q/x: 10
expect [q->p p->q] [runs]
expect [11 12] [reduce [p/x q/x]]
expect [] [system/reactivity/queue]

; A reaction that changes its own source does not run again.
clear-reactions
count: 0
s: reactor [n: 0]
react/later [count: count + 1 s/n: s/n + 1]
s/n: 5
expect 1 [count]
expect 6 [s/n]

; Reactions queued by one reaction run last queued first, each once.
clear-reactions
order: copy []
src: reactor [go: 0 a: 0 b: 0 c: 0]
react/later [src/go src/a: 1 src/b: 1 src/c: 1 append order 'first]
react/later [src/a append order 'a]
react/later [src/b append order 'b]
react/later [src/c append order 'c]
src/go: 1
expect [first c b a] [order]

; An error inside a reaction run by a change does not stop the change; a
; set-word target is set to none.
clear-reactions
e: reactor [a: 1]
y: 0
relate y: [e/a + 1]
e/a: "text"
expect "text" [e/a]
expect none [y]
e/a: 4
expect 5 [y]
; A reaction whose value is unset sets its target to unset.
clear-reactions
relate y: [either e/a > 10 [e/a] [()]]
e/a: 2
expect false [value? 'y]
e/a: 20
expect 20 [y]

; An error raised while storing a reaction's result (here by the target's
; own change handler) reaches the change, and leaves the queue empty so that
; the next change runs its reactions again.
clear-reactions
e: reactor [a: 1]
guarded: make object! [v: 0 on-change*: func [w old new] [if new = 99 [do make error! "refused"]]]
react/later/with [e/a + 98] to set-word! in guarded 'v
expect-error 'user 'message [e/a: 1]
expect [] [system/reactivity/queue]
e/a: 2
expect 100 [guarded/v]

; A reaction that clears every relation ends the walk of its change.
clear-reactions
w: reactor [a: 1 b: 0]
react/later [w/a clear-reactions w/b: w/b + 1]
react/later [w/a w/b: w/b + 10]
w/a: 2
expect 1 [w/b]
expect [] [system/reactivity/relations]
; With /with an object, the object is the target and the reaction runs as is.
ctx: make object! [face: none]
react/with [w/b: w/a * 3] ctx
expect 6 [w/b]
w/a: 3
expect 9 [w/b]
expect true [same? ctx pick system/reactivity/relations 4]

; ---- The queue as running reactions see it -----------------------------------------
; Each record is source, reaction, target and its done flag: the reaction run
; at once by a change is marked done, a queued one only once it has queued others.
clear-reactions
seen: copy []
flags: func [] [extract/index system/reactivity/queue 4 4]
qa: reactor [v: 0 w: 0]
qb: reactor [v: 0]
qc: reactor [v: 0]
react/later [qa/v append/only seen flags qb/v: qa/v qc/v: qa/v]
react/later [qb/v append/only seen flags]
react/later [qc/v append/only seen flags qb/v: 0]
react/later [qa/w append/only seen flags]
qa/v: 1
expect [[#(true)] [#(true) #(false) #(false)] [#(true) #(false)]] [seen]
expect [] [system/reactivity/queue]
; Only the changed field's relations run; a direct check without /only runs
; every relation of the source, each once, in the order they were made.
clear seen
qa/w: 2
expect [[#(true)]] [seen]
clear seen
system/reactivity/check qa
expect [[#(true)] [#(true) #(false) #(false)] [#(true) #(false)] [#(true)]] [seen]
; A field given as a set-word matches its word.
clear seen
system/reactivity/check/only qa to set-word! 'w
expect [[#(true)]] [seen]
; And a word spelled in another case.
clear seen
system/reactivity/check/only qa 'W
expect [[#(true)]] [seen]
; The walk starts at the relations' position (no-react sets it to the tail).
clear seen
no-react [qa/v: 3]
expect [] [seen]
expect 16 [length? system/reactivity/relations]
; One change queuing more records than the queue has room for: each runs.
clear-reactions
spokes: collect [repeat i 30 [keep reactor [v: 0 seen: none relate seen: [v * 2]]]]
hub: reactor [v: 0]
react/later [foreach s spokes [s/v: hub/v]]
hub/v: 21
expect [42] [unique collect [foreach s spokes [keep s/seen]]]
expect [] [system/reactivity/queue]
; A record left short by code that edits the queue is run once (its missing
; values none) and does not keep the drain going.
clear-reactions
qd: reactor [v: 0]
react/later [qd/v append system/reactivity/queue 'stray]
expect-error 'script 'expect-arg [qd/v: 1]
expect [] [system/reactivity/queue]

; ---- relate and react? /target ------------------------------------------------------

clear-reactions
r: reactor [a: 1]
expect 2 [relate x: [r/a + 1]]
expect 2 [x]
r/a: 7
expect 8 [x]
expect [r/a + 1] [react? r 'a]
; Only the path's reactor is a source: nothing of the global context.
expect 1 [(length? system/reactivity/relations) / 4]
; Inside an object, the object's own fields are sources.
o: reactor [
	a: 1 b: 2
	sum: none
	relate sum: [a + b]
]
expect 3 [o/sum]
o/a: 10
expect 12 [o/sum]
expect [a + b] [react?/target o 'sum]
expect none [react?/target o 'a]
; A first value that is a block gives the first value.
o2: reactor [a: 1 v: none relate v: [[a * 10] a]]
expect 10 [o2/v]

; In a function, the local gets the values; the function's context is no source.
clear-reactions
r: reactor [a: 1]
in-func: func [/local x] [relate x: [r/a * 2] r/a: 5 x]
expect 10 [in-func]
expect 1 [(length? system/reactivity/relations) / 4]

; ---- no-react ----------------------------------------------------------------------

clear-reactions
r: reactor [a: 1 b: 0]
react [r/b: r/a]
expect 7 [no-react [r/a: 7]]
expect 1 [r/b]
r/a: 8
expect 8 [r/b]

; ---- deep-reactor!: edits of a field's series reach its reactions once each -------

clear-reactions
d: deep-reactor [items: [1 2] text: copy "ab" size: 0]
runs: 0
react/later [runs: runs + 1 d/size: length? d/items]
edits: [
	[append d/items 3] 3
	[insert d/items 0] 4
	[remove d/items] 3
	[change d/items 9] 3
	[poke d/items 2 8] 3
	[take/last d/items] 2
	[reverse d/items] 2
	[sort d/items] 2
	[clear d/items] 0
]
foreach [edit size] edits [
	runs: 0
	do edit
	unless all [runs = 1 d/size = size] [assert-failed "deep edit" edit reduce [1 size] reduce [runs d/size]]
]
; Edits of a string field, the case changes included.
text-runs: 0
react/later [d/text text-runs: text-runs + 1]
foreach edit [[append d/text "c"] [uppercase d/text] [lowercase d/text] [remove d/text] [trim d/text]] [
	text-runs: 0
	do edit
	unless text-runs = 1 [assert-failed "deep text edit" edit 1 text-runs]
]
; A new block takes the field over; the old one no longer fires.
old: d/items
d/items: [5 6 7]
expect 3 [d/size]
append old 1
expect 3 [d/size]
append d/items 8
expect 4 [d/size]
; Assigning the same block at another position keeps it owned.
d/items: next d/items
expect 3 [d/size]
append d/items 9
expect 4 [d/size]
; reactor! (not deep) does not see in-place edits.
clear-reactions
flat: reactor [items: [1] size: 1]
react/later [flat/size: length? flat/items]
append flat/items 2
expect 1 [flat/size]

; ---- react/link ---------------------------------------------------------------------

clear-reactions
a: reactor [x: 1]
b: reactor [x: 2]
c: reactor [total: 0]
link-fn: func [a b c] [c/total: a/x + b/x]
expect :link-fn [react/link :link-fn [a b c]]
expect 3 [c/total]
a/x: 10
expect 12 [c/total]
b/x: 20
expect 30 [c/total]
; Relations for a/x and b/x only: the set-path c/total is passed over.
expect 2 [(length? system/reactivity/relations) / 4]
expect none [react/link func [m n] [m/x] [plain plain]]

expect "*** Script Error: REACT - /LINK option requires a function! as argument" [report [react/link [a/x] [a b]]]
expect "*** Script Error: REACT - reactive functions must accept at least 2 arguments" [report [react/link func [a] [a/x] [a]]]
expect "*** Script Error: REACT - objects block length must match reaction function arg count" [report [react/link func [a b] [a/x] [a]]]
expect "*** Script Error: REACT - target can only contain object values" [report [react/link func [a b] [a/x] [a 1]]]
; Arguments end at the first refinement or set-word.
expect "*** Script Error: REACT - reactive functions must accept at least 2 arguments" [report [react/link func [a /b c] [a/x] [a]]]

; ---- react/unlink --------------------------------------------------------------------

clear-reactions
u1: reactor [v: 0]
u2: reactor [v: 0]
shared: [u1/v u2/v]
react shared
other: [u1/v]
react other
expect 3 [(length? system/reactivity/relations) / 4]
expect none [react/unlink shared 'nothing]
expect shared [react/unlink shared u1]
expect 2 [(length? system/reactivity/relations) / 4]
expect none [react/unlink shared [u1]]
expect shared [react/unlink shared [u1 u2]]
expect 1 [(length? system/reactivity/relations) / 4]
react shared
expect shared [react/unlink shared 'all]
expect none [react/unlink shared 'all]
expect other [react? u1 'v]

; ---- stop-reactor -----------------------------------------------------------------------

clear-reactions
s1: reactor [v: 0 pane: none]
s2: reactor [v: 0]
s1/pane: reduce [s2]
react [s1/v s2/v]
react [s2/v]
expect 3 [(length? system/reactivity/relations) / 4]
stop-reactor s1
expect 2 [(length? system/reactivity/relations) / 4]
stop-reactor/deep s1
expect 0 [(length? system/reactivity/relations) / 4]

; ---- is ---------------------------------------------------------------------------

expect-error 'internal 'deprecated [reactor [a: 1 b: is [a + 1]]]
expect {*** Internal Error: "IS" is DEPRECATED, please use "RELATE word: [reaction]" instead} [report [is]]
