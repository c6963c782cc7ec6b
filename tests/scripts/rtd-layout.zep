Zep [
	Title: "The rich-text dialect: rtd-layout's text and range blocks"
	Purpose: {Tables of RTD blocks against the text and the range block
	they give, as data: every marker in its word, long and tag forms,
	fonts, backdrops, colours, paths, nesting, overlaps, merging and
	ordering; the two errors; the three results; the measures.}
]

; Only white and transparent are colour words of the system.
blue: 0.0.255
green: 0.255.0
red: 255.0.0

; Each entry's pair starts a line of the block, and nothing else does.
lines-ok?: func [data /local ok][
	ok: true
	forall data [if (pair? first data) <> new-line? data [ok: false]]
	ok
]

check: func [spec text data /local result][
	result: rtd-layout/only spec
	expect reduce [text data] [result]
	unless lines-ok? second result [assert-failed "new lines" spec data second result]
]

; ---- Each style in all its forms, closed by any of its markers or a block ----

foreach [opens closes attribute] [
	[b bold <b>] [/b /bold </b>] bold
	[i italic <i>] [/i /italic </i>] italic
	[u underline <u>] [/u /underline </u>] underline
	[s strike <s>] [/s /strike </s>] strike
][
	foreach open opens [
		foreach close closes [
			check reduce [open "hello" close " world"] "hello world" reduce [1x5 attribute]
		]
		check reduce ["ab" open ["cd"] "e"] "abcde" reduce [3x2 attribute]
	]
]

; ---- Fonts, backdrops and colours ---------------------------------------------------

foreach [spec text data] [
	[f 12 "x" /f] "x" [1x1 12]
	[f "Mono" "x" /f] "x" [1x1 "Mono"]
	[font [12 "Arial"] ["x"]] "x" [1x1 12 "Arial"]
	[<font> ["Arial" 12] "xy" </font> "z"] "xyz" [1x2 "Arial" 12]
	[bg 0.0.255 "x" /bg] "x" [1x1 backdrop 0.0.255]
	[<bg> #0000FF "x" </bg>] "x" [1x1 backdrop 0.0.255]
	[bg #FF000080 ["x"]] "x" [1x1 backdrop 255.0.0.128]
	[bg green "a" </bg> "b"] "ab" [1x1 backdrop 0.255.0]
	; A colour stays open to the end, or closes after its block.
	["a" blue "b" green "c"] "abc" [2x2 0.0.255 3x1 0.255.0]
	[255.0.0 ["ab"] "c"] "abc" [1x2 255.0.0]
	[red "a" blue ["b"] "c"] "abc" [1x3 255.0.0 2x1 0.0.255]
	; A colour is emitted even over an empty run.
	[blue [""] "x"] "x" [1x0 0.0.255]
	["ab" blue] "ab" [3x0 0.0.255]
][check spec text data]

; ---- Paths, nesting, overlaps, merging, ordering ----------------------------------

foreach [spec text data] [
	["x"] "x" []
	[#"a" b #"b" /b] "ab" [2x1 bold]
	[b "hello" /b " world"] "hello world" [1x5 bold]
	[b "" /b "x"] "x" []
	; Paths open every element and share one entry, colours first.
	[b/i/blue ["x"]] "x" [1x1 0.0.255 italic bold]
	["a" b/u ["bc"] "d"] "abcd" [2x2 underline bold]
	[b/blue/green ["xy"]] "xy" [1x2 0.0.255 0.255.0 bold]
	[s/i/u ["xy"]] "xy" [1x2 underline italic strike]
	; A path over no text adds nothing and leaves what came before.
	["a" b "x" /b b/i [""]] "ax" [2x1 bold]
	; An entry that starts first moves ahead of those emitted before it.
	[i ["ab" b ["c"]]] "abc" [1x3 italic 3x1 bold]
	[b "ab" i "cd" /i /b] "abcd" [1x4 bold 3x2 italic]
	; Equal starts: the longer range first.
	[i [b ["ab"] "c"]] "abc" [1x3 italic 1x2 bold]
	; Overlapping styles closed in order.
	["a" u "b" s "c" /s "d" /u] "abcd" [2x3 underline 3x1 strike]
	; Equal ranges merge; colours lead the merged entry.
	[b [i ["xy"]]] "xy" [1x2 italic bold]
	[b [blue ["xy"]]] "xy" [1x2 0.0.255 bold]
	[blue [b ["xy"]]] "xy" [1x2 0.0.255 bold]
	[bg red [blue [f 10 ["xy"]]]] "xy" [1x2 0.0.255 10 backdrop 255.0.0]
	[b [green [i [red ["xy"]]]]] "xy" [1x2 0.255.0 255.0.0 italic bold]
	; Three orderings at once: by start, then longest first.
	["a" b ["bc" i ["d"]] u ["e"] s ["ab"]] "abcdeab" [
		2x3 bold 4x1 italic 5x1 underline 6x2 strike
	]
	[f 8 ["ab" <i> "c" </i>] green "d"] "abcd" [1x3 8 3x1 italic 4x1 0.255.0]
][check spec text data]

; A colour written at the head of a line does not start a line of the block.
check [
	"a"
	255.0.0 ["b"] bg
	0.0.255 ["c"]
] "abc" [2x1 255.0.0 3x1 backdrop 0.0.255]

; Path styles take back what they saved.
expect [0 0] [reduce [length? rich-text/rtd/mark length? rich-text/rtd/cols]]

; ---- Errors ----------------------------------------------------------------------

foreach [spec position] [
	[] []
	[b "x"] []
	[b /b] [/b]
	[b []] [[]]
	[b "x" /i] [/i]
	["a" #FF0000 "b"] [#FF0000 "b"]
	["a" 12] [12]
	["a" b/x ["c"]] [b/x ["c"]]
	["a" b/i "c"] [b/i "c"]
	[f "x"] []
	[bg #12 "x" /bg] [bg #12 "x" /bg]
][
	expect-error 'script 'rtd-invalid-syntax [rtd-layout spec]
	err: try [rtd-layout spec]
	expect position [copy err/arg1]
]
assert [to-logic find form try [rtd-layout ["a" #FF0000 "b"]] {RTD - invalid syntax at: [#FF0000 "b"]}]
; A style closed while another is innermost: strike, failing as a style,
; is taken as a colour word, so the strike opened for it is still on top
; when /b closes.
err: try [do bind [rtd-layout [b "x" strike "y" /b]] context [strike: 255.0.0]]
expect 'rtd-no-match [err/id]
expect 'b [err/arg1]
expect 'rtd-layout [err/where]
; The next layout starts from clean stacks.
check [b "x" /b] "x" [1x1 bold]

; ---- Results: /only, /with, a new face -----------------------------------------

result: rtd-layout/only [b "ab" /b]
expect 2 [length? result]
face: make face! [type: 'rich-text]
expect true [same? face rtd-layout/with [i "xy" /i "z"] face]
expect "xyz" [face/text]
expect [1x2 italic] [face/data]
face: rtd-layout [u "one" /u " two"]
expect true [object? face]
expect 'rich-text [face/type]
expect "one two" [face/text]
expect [1x3 underline] [face/data]
expect 10x5 [face/size]

; VID hands a rich-text face's data block to rtd-layout.
layout [r: rich-text 20x2 data [b "bold" /b " x" blue "y"]]
expect "bold xy" [r/text]
expect [1x4 bold 7x1 0.0.255] [r/data]

; ---- The objects ----------------------------------------------------------------

expect [rtd line-height? line-count?] [words-of rich-text]
expect [
	stack color-stk out text s-idx s pos v l cur pos1 mark col cols nested color f-args
	style! style rtd tail-idx? push-color pop-color close-colors push pop pop-all optimize
] [words-of rich-text/rtd]
expect "Returns a rich-text face from a RTD source code" [first spec-of :rtd-layout]

; ---- Measures -------------------------------------------------------------------

face: rtd-layout ["ab^/cd"]
expect 2 [rich-text/line-count? face]
expect 1.0 [rich-text/line-height? face 1]
face/size: 3x5
face/text: "abcdefg"
expect 3 [rich-text/line-count? face]
