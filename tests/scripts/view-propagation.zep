Zep [
	Title: "Face change propagation and show/unview: what reaches the backend"
]

; Every routine of system/view/platform that the view engine calls is
; wrapped so that each call is logged (name and arguments) before the
; backend's own routine runs.
calls: copy []
backend: system/view/platform
log-call: func [name [word!] args [block!]][append/only calls head insert copy args name]
system/view/platform: make backend [
	make-view: func [face parent][
		log-call 'make-view reduce [face parent face/offset]
		backend/make-view face parent
	]
	update-view: func [face][log-call 'update-view reduce [face] backend/update-view face]
	destroy-view: func [face empty?][
		log-call 'destroy-view reduce [face empty?]
		backend/destroy-view face empty?
	]
	detach-image: func [img][log-call 'detach-image reduce [img] backend/detach-image img]
	on-change-facet: func [owner word target action new index part][
		log-call 'on-change-facet reduce [owner word target action :new index part]
		backend/on-change-facet owner word target action :new index part
	]
	update-font: func [font flags][log-call 'update-font reduce [font flags] backend/update-font font flags]
	update-para: func [face flags][log-call 'update-para reduce [face flags] backend/update-para face flags]
	update-scroller: func [scroller flags][
		log-call 'update-scroller reduce [scroller flags]
		backend/update-scroller scroller flags
	]
	refresh-window: func [h][log-call 'refresh-window reduce [h] backend/refresh-window h]
	show-window: func [h][log-call 'show-window reduce [h] backend/show-window h]
]
unless system/view/screens [system/view/platform/init]
screen: get-current-screen

; The names of the calls logged since the last reset.
names: does [collect [foreach call calls [keep call/1]]]
calls-of: func [name][collect [foreach call calls [if call/1 = name [keep/only next call]]]]
reset: does [clear calls]
handle-of: func [face] [face/state/1]

; ---- show: making widgets ----------------------------------------------------------

expect true [show []]
expect [] [names]
expect-error 'script 'not-linked [show make face! [type: 'button]]
b: make face! [type: 'button size: 5x1]
show/force b
expect [make-view] [names]
expect true [null-handle = second first calls-of 'make-view]
expect 4 [length? b/state]
expect reduce [0 none false] [next b/state]
expect-error 'script 'face-type [show [b 42]]

; The first show of a window and its two faces, in the order of calls.
order: copy []
a1: make face! [type: 'base size: 4x1 actors: make object! [
	on-create: func [face event] [append order 'a-create]
	on-created: func [face event] [append order 'a-created]
]]
a2: make face! [type: 'base offset: 0x1 size: 4x1]
w: make face! [type: 'window size: 20x5 offset: 1x1 pane: reduce [a1 a2] actors: make object! [
	on-create: func [face event] [append order 'w-create]
	on-created: func [face event] [append order 'w-created]
]]
reset
expect true [show w]
expect [make-view make-view make-view update-view refresh-window show-window refresh-window show-window] [names]
expect [w-create a-create a-created w-created] [order]
made: calls-of 'make-view
expect true [null-handle = second first made]
expect true [same? handle-of w second second made]
expect true [same? handle-of w second third made]
expect [[w]] [collect [foreach call calls-of 'update-view [keep/only collect [foreach f call/1 [keep either same? f w ['w] [f]]]]]]
expect true [same? screen w/parent]
expect true [same? w last screen/pane]
expect true [same? w a1/parent]
expect 0 [w/state/2]

; Re-showing with nothing changed updates nothing but refreshes the window.
reset
show w
expect [refresh-window show-window] [names]

; ---- Field assignments ------------------------------------------------------------

; An equal offset or size, extra and state change nothing at all.
reactions: 0
react [a1/offset a1/extra reactions: reactions + 1]
reactions: 0
reset
a1/offset: a1/offset
a1/size: 4x1
a1/extra: [anything]
a1/state/4: false
expect [] [names]
expect 0 [reactions]
expect 0 [a1/state/2]

; A change reaches the backend once, through update-view of that face.
reset
a1/text: "hello"
expect [update-view] [names]
expect true [same? a1 first first calls-of 'update-view]
reset
a1/size: 6x1
a1/data: [1 2]
expect [update-view update-view] [names]
reset
append a1/data 3
; reported before and after the edit
expect [on-change-facet on-change-facet] [names]
facet: second calls-of 'on-change-facet
expect [data appended 2 1] [reduce [facet/2 facet/4 facet/6 facet/7]]

; Replacing a pane: the old faces lose their parent and their widgets, the
; new ones are made.
a3: make face! [type: 'base size: 2x1]
reset
old-pane: w/pane
w/pane: reduce [a3]
expect [a1 a2] [collect [foreach call calls-of 'destroy-view [keep either same? call/1 a1 ['a1] ['a2]]]]
expect reduce [false false] [collect [foreach call calls-of 'destroy-view [keep call/2]]]
expect none [a1/parent]
expect none [a1/state]
expect 1 [length? calls-of 'make-view]
expect true [same? a3 first first calls-of 'make-view]
expect true [same? w a3/parent]
; The old pane is no longer the window's: editing it reaches nothing.
reset
clear old-pane
expect [] [names]

; A pane that shares its head with the current one releases nothing.
append w/pane a4: make face! [type: 'base size: 1x1]
reset
w/pane: next w/pane
expect [] [calls-of 'destroy-view]
w/pane: head w/pane
expect 2 [length? w/pane]

; A window cannot be nested in a window; a pane takes only faces.
expect-error 'script 'bad-window [append w/pane make face! [type: 'window]]
expect-error 'script 'face-type [append w/pane 42]
remove/part find w/pane 42 1

; ---- Series edits of panes ----------------------------------------------------------

; Removing a face destroys its widget; moving faces within the pane
; changes nothing but the order.
reset
remove find/same w/pane a4
expect [destroy-view] [collect [foreach n names [if n = 'destroy-view [keep n]]]]
expect none [a4/parent]
append w/pane a5: make face! [type: 'base size: 1x1]
reset
move find/same w/pane a5 w/pane
expect [] [calls-of 'destroy-view]
expect [] [calls-of 'make-view]
expect true [same? a5 first w/pane]

; ---- Input faces: text and data --------------------------------------------------

f: make face! [type: 'field]
f/text: "42"
expect 42 [f/data]
f/text: "abc"                              ; not a scalar: no data
expect none [f/data]
f/text: "1.5"
expect 1.5 [f/data]
f/options: reduce ['sync make typeset! [integer!] 'default 0]
f/text: "1.5"                              ; a float is not in the sync typeset
expect 0 [f/data]
f/text: "7"
expect 7 [f/data]
f/options: reduce ['sync false]
f/text: "99"                               ; sync false leaves data alone
expect 7 [f/data]
f/options: none
f/data: 12
expect "12" [f/text]
; data none clears the text in place and marks the text field, not data
show/force f
reset
txt: f/text
auto: system/view/auto-sync?
system/view/auto-sync?: false
f/data: none
expect true [same? txt f/text]
expect "" [f/text]
expect 8 [f/state/2]
system/view/auto-sync?: auto
show f

; text-list: the selected item's text is a copy
tl: make face! [type: 'text-list data: ["one" "two"]]
tl/selected: 2
expect "two" [tl/text]
expect false [same? tl/text second tl/data]

; Editing an item of a shown list in place names its line.
show/with tl w
reset
append second tl/data "!"
facet: first calls-of 'on-change-facet
expect [data 1 1] [reduce [facet/2 facet/6 facet/7]]
expect true [same? second tl/data facet/3]

; ---- Images ---------------------------------------------------------------------------

img1: make image! 2x2
img2: make image! 2x2
g: make face! [type: 'base image: img1]
reset
g/image: img2
expect 1 [length? calls-of 'detach-image]
expect true [same? img1 first first calls-of 'detach-image]
reset
g/image: img2
expect [] [calls-of 'detach-image]

; ---- Deferral: auto-sync? off --------------------------------------------------------

t: make face! [type: 'base size: 5x1 text: copy "x" data: copy [] draw: copy [pen red]]
show/with t w
system/view/auto-sync?: false
reset
append t/text "a" append t/text "b" append t/text "c"
expect 8 [length? t/state/3]
append t/data 1 append t/data 2 append t/data 3
expect 56 [length? t/state/3]
expect [] [names]
clear t/text                               ; text has its record already
expect 56 [length? t/state/3]
clear t/draw
rec: skip t/state/3 56
expect true [same? t/draw rec/3]
clear next t/data
rec: skip t/state/3 64
expect [[2 3] 0 2] [reduce [rec/3 rec/6 rec/7]]
expect false [same? t/data head rec/3]
expect 72 [length? t/state/3]
; One show replays the records (the backend applies the face with them).
reset
show t
expect [] [t/state/3]
expect 0 [t/state/2]
expect 7 [length? calls-of 'on-change-facet]      ; the data records only
system/view/auto-sync?: true

; Nested shows collect the changed faces and send them in one update-view.
system/view/auto-sync?: false
w/color: 1.2.3
a3/text: "p"
t/text: "q"
reset
show w
system/view/auto-sync?: true
expect 1 [length? calls-of 'update-view]
changed: first first calls-of 'update-view
expect true [block? changed]
expect 2 [length? changed]
expect true [same? a3 second changed]
expect true [same? w first changed]

; ---- Fonts, paras, scrollers ---------------------------------------------------------

fnt: make font! [size: 10]
reset
fnt/name: copy "mono"
expect [] [names]
fnt/state: [1]                             ; set, but no backend handle
fnt/size: 12
expect [] [names]
append fnt/name "!"                        ; the font still owns its text
expect [update-font] [names]               ; the backend forgets the font's state
expect none [fnt/state]
expect 0 [second first calls-of 'update-font]

; A font that the backend keeps nothing of: its shown faces are shown again.
ff: make font! [color: 1.2.3]
tf: make face! [type: 'text size: 5x1 font: ff]
show/with tf w
reset
ff/color: 4.5.6
expect [update-view] [names]
expect true [same? tf first first calls-of 'update-view]

p: make para! []
pf: make face! [type: 'text size: 5x1 para: p]
show/with pf w
reset
p/align: 'right
expect [update-para update-view] [names]
expect 3 [second first calls-of 'update-para]

sc: get-scroller pf 'horizontal
expect reduce [1 1 1 1 false] [reduce [sc/position sc/page-size sc/min-size sc/max-size sc/vertical?]]
reset
sc/position: 3
expect [update-scroller] [names]
expect 0 [second first calls-of 'update-scroller]

; ---- Windows on the screen: unview and modal windows ---------------------------------

unview/all
expect [] [screen/pane]
expect none [w/state]
reset
unview
expect [] [names]

w1: make face! [type: 'window size: 5x5 offset: 0x0]
w2: make face! [type: 'window size: 5x5 offset: 0x0]
m: make face! [type: 'window size: 5x5 offset: 0x0 flags: 'modal]
show w1 show w2 show m
expect reduce [false false true] [reduce [w1/enabled? w2/enabled? m/enabled?]]
reset
unview
expect 1 [length? calls-of 'destroy-view]
expect true [same? m first first calls-of 'destroy-view]
expect reduce [true true] [reduce [w1/enabled? w2/enabled?]]

; After a modal window only that one is enabled again.
m1: make face! [type: 'window size: 5x5 offset: 0x0 flags: [modal]]
show m1 show m
expect reduce [false false false] [reduce [w1/enabled? w2/enabled? m1/enabled?]]
unview
expect reduce [false false true] [reduce [w1/enabled? w2/enabled? m1/enabled?]]
unview/only w1
expect true [same? m1 last screen/pane]
expect 2 [length? screen/pane]
unview/all
expect [] [screen/pane]
; The only window of a screen is destroyed with its fourth state value.
show w1
w1/state/4: true
reset
unview
expect true [same? w1 first first calls-of 'destroy-view]
expect true [second first calls-of 'destroy-view]

; ---- Helpers ---------------------------------------------------------------------------

c: make face! [type: 'base size: 4x2 offset: 1x1]
center-face/with/y c make face! [size: 10x10]
expect 1x4 [c/offset]
center-face/with c make face! [size: 10x10]
expect 3x4 [c/offset]

tree: make face! [type: 'panel pane: reduce [
	make face! [type: 'text text: "a" pane: reduce [make face! [type: 'base text: "b"]]]
	make face! [type: 'text text: "c"]
]]
seen: copy []
foreach-face tree [append seen face/text]
expect ["a" "b" "c"] [seen]
seen: copy []
foreach-face/post tree [append seen face/text]
expect ["b" "a" "c"] [seen]
seen: copy []
foreach-face/with tree [append seen face/text] [face/type = 'text]
expect ["a" "c"] [seen]
seen: copy []
foreach-face c [append seen face]
expect [] [seen]
tp: make face! [type: 'tab-panel selected: 2 pane: reduce [make face! [pane: [x]] make face! [pane: [y]]]]
expect [y] [get-face-pane tp]
expect [x] [get-face-pane first tp/pane]

; ---- Tab panels ---------------------------------------------------------------------

page1: make face! [type: 'panel size: 5x5]
page2: make face! [type: 'panel size: 5x5]
tabs: make face! [type: 'tab-panel size: 10x10 selected: 2 pane: reduce [page1 page2]]
show/with tabs make face! [type: 'window size: 20x20]
expect reduce [false true] [reduce [page1/visible? page2/visible?]]
; new pages are linked and shown; only the selected one is visible
page3: make face! [type: 'panel size: 5x5]
page4: make face! [type: 'panel size: 5x5]
tabs/pane: reduce [page3 page4]
expect reduce [false true] [reduce [page3/visible? page4/visible?]]
expect true [same? tabs page3/parent]
expect true [block? page3/state]
expect none [page1/state]

; ---- view ---------------------------------------------------------------------------

v: make face! [type: 'window size: 10x4]
expect-error 'script 'not-window [view make face! [type: 'panel]]
auto: system/view/auto-sync?
reset
expect true [same? v view/no-wait/no-sync/flags/options v [resize] [color: 1.2.3 extra: 7]]
expect auto [system/view/auto-sync?]
expect "Zep: untitled" [v/text]
; centred on the screen (the backend then puts a window at 0x0)
expect (screen/size - 10x4 / 2) [to pair! third first calls-of 'make-view]
expect reduce [1.2.3 7 [resize]] [reduce [v/color v/extra v/flags]]
expect true [same? v last screen/pane]
unview
v2: make face! [type: 'window size: 10x4 offset: 2x3 text: "kept" flags: 'modal]
reset
view/no-wait/flags v2 [resize modal]
expect [modal resize] [v2/flags]
expect reduce ["kept" 2x3] [reduce [v2/text to pair! third first calls-of 'make-view]]
unview

; A face whose window goes while its children are shown: show answers
; false and shows none of the rest.
late: make face! [type: 'base size: 1x1]
pan: make face! [type: 'panel size: 5x5 pane: reduce [
	make face! [type: 'base size: 1x1 actors: make object! [
		on-created: func [face event] [system/view/platform/destroy-view face/parent false]
	]]
	late
]]
expect false [show/force pan]
expect none [pan/state]
expect none [late/state]

; a window is centred on its screen from the screen's origin
cw: make face! [type: 'window size: 4x2]
center-face/with cw make face! [type: 'screen size: 10x10 offset: 100x0]
expect 103x4 [cw/offset]
; without a parent it says so and changes nothing
expect 103x4 [center-face/x cw cw/offset]

; The terminal has no font requester: the new font given to it comes back.
expect words-of font! [words-of request-font/font/mono fnt]
