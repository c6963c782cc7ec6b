Zep [
	Title: "Terminal widget helpers: the colour depth and the text of progress bars, text lists, check boxes and radio buttons"
]

; ---- Colour depth from COLORTERM and TERM ------------------------------------------

foreach [colorterm term depth] [
	none none 4
	none "xterm-256color" 2
	none "xterm" 4
	"truecolor" "xterm-256color" 4
	"24bit" "screen-256color" 4
	"256" "xterm" 2
	"yes" "vt100" 4
][
	set-env "COLORTERM" either colorterm = 'none [none] [colorterm]
	set-env "TERM" either term = 'none [none] [term]
	expect depth [TUI-helpers/check-color-support]
]

; ---- Progress bars: as wide as the face, rounded up --------------------------------

bar: make face! [type: 'progress size: 12x1]
foreach [data text] [
	0.5 "[#####     ]"
	0.51 "[######    ]"
	0 "[          ]"
	1e-17 "[          ]"
	0.01 "[#         ]"
	1 "[##########]"
	7.5 "[##########]"
	-3 "[          ]"
	25% "[###       ]"
][
	bar/data: data
	TUI-helpers/make-progress-ui bar
	expect text [bar/text]
]
bar/size: 2x1 bar/data: 0.5
TUI-helpers/make-progress-ui bar
expect "[]" [bar/text]
bar/data: "half"
expect-error 'script 'bad-to-arg [TUI-helpers/make-progress-ui bar]

; ---- Text lists (without a widget: not focused, not scrolled) ----------------------

list: make face! [type: 'text-list size: 10x3 data: ["one" two 3]]
TUI-helpers/make-text-list-ui list
expect "one^/two^/3^/" [list/text]
expect none [list/selected]
list/selected: 5
TUI-helpers/make-text-list-ui list
expect 5 [list/selected] ; no highlight and no clamp without the focus
expect "one^/two^/3^/" [list/text]
list/data: make hash! ["a" "b"]
TUI-helpers/make-text-list-ui list
expect "a^/b^/" [list/text]
list/data: make map! [k1 1 k2 2]
TUI-helpers/make-text-list-ui list
expect "k1^/k2^/" [list/text]
list/data: 42 list/text: "kept"
TUI-helpers/make-text-list-ui list
expect "kept" [list/text]

; ---- Check boxes and radio buttons -------------------------------------------------

box: make face! [type: 'check text: "Agree"]
foreach [data line] reduce [
	none "^(2610) Agree"
	false "^(2610) Agree"
	true "^(1F795) Agree"
	0 "^(1F795) Agree"
][
	box/data: data
	expect line [TUI-helpers/make-checkbox-ui box]
]
box/text: none
expect "^(2610) " [box/data: false TUI-helpers/make-checkbox-ui box]

panel: make face! [type: 'panel pane: reduce [
	r1: make face! [type: 'radio text: "A" data: true]
	r2: make face! [type: 'radio text: "B" data: true]
	c1: make face! [type: 'check text: "C" data: true]
	r3: make face! [type: 'radio text: "D"]
]]
foreach f panel/pane [f/parent: panel]
expect "^(25C9) B" [TUI-helpers/make-radio-ui r2]
expect reduce [false true true false] [reduce [r1/data r2/data c1/data r3/data]]
expect "^(25CB) A" [TUI-helpers/make-radio-ui r1]
expect reduce [false true] [reduce [r1/data r2/data]] ; an unset radio leaves the others alone
expect "^(25CB) D" [TUI-helpers/make-radio-ui r3]
orphan: make face! [type: 'radio text: "E" data: true]
expect "^(25C9) E" [TUI-helpers/make-radio-ui orphan]
