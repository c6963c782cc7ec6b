Zep [
	Title: "Face model: prototypes, system/view, state mask, linking, face utilities"
]

; ---- Prototypes: the fields the backend reads by position -------------------------

expect [type offset size text image color menu data enabled? visible? selected flags
	options parent pane state rate edge para font actors extra draw on-change* on-deep-change*
] [words-of face!]
expect reduce ['face none none true true none] [reduce [face!/type face!/size face!/text face!/enabled? face!/visible? face!/state]]
expect [name size style angle color anti-alias? shadow state parent on-change* on-deep-change*] [words-of font!]
expect reduce [0 false] [reduce [font!/angle font!/anti-alias?]]
expect [origin padding scroll align v-align wrap? parent on-change*] [words-of para!]
expect [position page-size min-size max-size visible? vertical? parent on-change*] [words-of scroller!]
expect reduce [1 true true] [reduce [scroller!/min-size scroller!/visible? scroller!/vertical?]]

; ---- system/view -------------------------------------------------------------------

expect [screens event-port metrics fonts platform VID handlers evt-names capture-events awake
	on-change* capturing? auto-sync? debug? silent? GPU?
] [words-of system/view]
expect reduce [false true false false true] [with-view: system/view reduce [
	with-view/capturing? with-view/auto-sync? with-view/debug? with-view/silent? with-view/GPU?]]
expect [screen-size dpi paddings margins def-heights fixed-heights misc colors] [words-of system/view/metrics]
expect [map! map! map! map! map! map!] [
	collect [foreach w skip words-of system/view/metrics 2 [keep type?/word select system/view/metrics w]]]
expect [system fixed sans-serif serif size] [words-of system/view/fonts]
expect [hash! 88] [reduce [type?/word system/view/evt-names length? system/view/evt-names]]
expect 'on-detect [select system/view/evt-names 'detect]
expect 'on-created [last system/view/evt-names]
expect 'on-press-tap [select system/view/evt-names 'press-tap]
; every actor name is its event type with "on-" before it
expect true [
	all collect [foreach [type actor] system/view/evt-names [keep actor = to word! rejoin ["on-" type]]]]

; ---- The state block and the change mask ------------------------------------------

f: make face! [type: 'field]
f/text: "abc"
expect none [f/state]
f/state: reduce [none 0 none false]
f/text: "new"
expect 8 [f/state/2]
f/color: 1.2.3
expect 40 [f/state/2]
f/state/2: 0
f/offset: 1x1
f/offset: 1x1           ; an equal value changes nothing
expect 2 [f/state/2]
f/state/2: 0
f/extra: [anything]     ; extra and state never mark
expect 0 [f/state/2]
f/data: [1 2]
f/state/2: 0
append f/data 3         ; an edit of a series the face owns marks its field
expect 128 [f/state/2]
f/state/2: 0
f/draw: [line 0x0 1x1]
expect 4194304 [f/state/2]

; The face owns the series in its fields; a value that leaves is released.
old-text: f/text
f/text: "other"
f/state/2: 0
append old-text "!"
expect 0 [f/state/2]
append f/text "!"
expect 8 [f/state/2]

; Reactions to face fields run on assignment.
g: make face! [size: 10x2]
h: make face! [size: 0x0]
react [h/size: g/size * 2]
g/size: 3x3
expect 6x6 [h/size]

; ---- link-sub-to-parent -----------------------------------------------------------

fnt: make font! [size: 10]
a: make face! [] b: make face! []
link-sub-to-parent a 'font none fnt
link-sub-to-parent a 'font none fnt      ; the same face twice: one entry
a/font: fnt
expect 1 [length? head fnt/parent]
expect true [tail? fnt/parent]           ; parent is left at the list's tail
link-sub-to-parent b 'font none fnt
b/font: fnt
expect 2 [length? head fnt/parent]
expect true [same? b last head fnt/parent]
; a copy still naming its model's faces starts a fresh list
copied: copy fnt
c: make face! [font: copied]
link-sub-to-parent c 'font none copied
expect [2 1] [reduce [length? head fnt/parent length? head copied/parent]]
expect true [same? c first head copied/parent]
; moving a face from one font to another
link-sub-to-parent a 'font fnt copied
expect [1 2] [reduce [length? head fnt/parent length? head copied/parent]]
expect false [none? find/same head copied/parent a]
expect true [none? find/same head fnt/parent a]

; A shown face keeps the lists itself when its font or para is replaced.
p1: make para! [align: 'center]
p2: make para! [align: 'right]
s: make face! [para: p1]
link-sub-to-parent s 'para none p1
s/state: reduce [none 0 none false]
s/para: p2
expect [0 1] [reduce [length? head p1/parent length? head p2/parent]]
expect 262144 [s/state/2]

; ---- link-tabs-to-parent ------------------------------------------------------------

pages: reduce [make face! [] make face! [] make face! []]
tabs: make face! [type: 'tab-panel selected: 2 pane: pages]
link-tabs-to-parent tabs
expect reduce [false true false] [collect [foreach p tabs/pane [keep p/visible?]]]
expect true [same? tabs pages/1/parent]
tabs/visible?: false
link-tabs-to-parent tabs
expect reduce [false false false] [collect [foreach p tabs/pane [keep p/visible?]]]

; ---- set-flag -----------------------------------------------------------------------

f: make face! [flags: 'resize]
expect [resize modal] [set-flag f 'modal]
expect [resize modal] [f/flags]
f: make face! [flags: 'modal]
expect 'modal [set-flag/toggle f 'modal]
expect none [f/flags]
expect none [set-flag/toggle f 'modal]
expect [modal] [f/flags]
set-flag/toggle f 'resize
expect [modal resize] [f/flags]
set-flag/toggle f 'modal
expect [resize] [f/flags]
f: make face! [flags: 'one]
set-flag/toggle f 'two
expect [one two] [f/flags]
f: make face! [flags: [a b a]]
set-flag/clear f 'a
expect [b a] [f/flags]
f: make face! [flags: 'a]
set-flag/clear f 'a
expect none [f/flags]
f: make face! []
expect none [set-flag f 'x]
expect 'x [f/flags]
f: make face! [flags: [x]]
set-flag f 'x                          ; no check for duplicates
expect [x x] [f/flags]

; ---- metrics? -----------------------------------------------------------------------

put system/view/metrics/paddings 'check [2x0 0x0]
put system/view/metrics/margins 'button [1x1 0x2 wide 3x4 5x6]
ck: make face! [type: 'check]
expect 2 [metrics?/total ck 'paddings 'x]
expect 0 [metrics?/total ck 'paddings 'y]
expect [2x0 0x0] [metrics? ck 'paddings]
bt: make face! [type: 'button options: [class wide]]
expect [3x4 5x6] [metrics? bt 'margins]
expect 11 [metrics?/total bt 'margins 'y]
expect 7 [metrics?/total bt 'margins 'other]
expect none [metrics? make face! [type: 'area] 'margins]

; ---- debug-info? --------------------------------------------------------------------

expect false [debug-info? f]
system/view/debug?: true
expect true [debug-info? f]
system/view/debug?: false
