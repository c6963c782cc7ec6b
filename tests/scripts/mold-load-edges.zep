Zep [
	Title: "values at the edges of their notation mold, save and encode back"
	Purpose: {
		Values users easily make whose text or binary form used to come back
		different or not at all: lone surrogate characters (written by their
		code), times of more hours than a 32-bit count, float and percent
		vector elements at the ends of their range, and issues whose name the
		binary format cannot hold (refused when encoded, never cut short).
	}
]

codec: system/codecs/zepbin
load-back: func [text /local loaded][
	loaded: transcode rejoin ["[" text "]"]
	expect 1 [length? loaded/1]
	first first loaded
]

; Each row: how the value is made, and its mold.
foreach [maker text] [
	[to char! 55296]                          {#"^^(D800)"}
	[to char! 57343]                          {#"^^(DFFF)"}
	[append copy "a" to char! 56320]          {"a^^(DC00)"}
	[to file! append copy "a" to char! 55296] {%"a^^(D800)"}
	[to time! 1e15]                           "277777777777:46:40"
	[to time! -1e20]                          "-27777777777777776:46:40"
	[make vector! [float! 64 [5e-324 -1.7976931348623157e308]]]
		"make vector! [5.0e-324 -1.7976931348623157e308]"
	[make vector! [float! 32 [1e-40 3.4028235e38 0.1]]]
		"make vector! [float! 32 [1.0e-40 3.4028235e38 0.1]]"
	[make vector! [percent! 32 [33.3333% 0.1%]]]
		"make vector! [percent! 32 [33.3333% 0.1%]]"
][
	value: do maker
	expect text [mold value]
	loaded: either find/match text "make " [do load text][load-back text]
	expect #(true) [strict-equal? value loaded]
	foreach compact? [#(true) #(false)][
		expect #(true) [strict-equal? value codec/decode codec/encode* value compact?]
	]
]

; Raw surrogate bytes stay invalid text; the escape is the way to write one.
expect-error 'syntax 'invalid [transcode #{2223EDA08022}]
expect 55296 [to integer! load {#"^^(D800)"}]

; A name the binary format cannot hold (empty, holding a zero byte, not
; UTF-8) is refused when encoded instead of written in a form that loads back
; changed or not at all.
foreach compact? [#(true) #(false)][
	expect-error 'script 'invalid-chars [codec/encode* to issue! "" compact?]
	expect-error 'script 'invalid-chars [codec/encode* to issue! "a^@b" compact?]
	expect-error 'script 'invalid-chars [codec/encode* reduce [to issue! to string! to char! 55296] compact?]
]

; Hours past the largest double's are refused, however many digits.
expect-error 'syntax 'invalid [transcode head insert/dup copy ":00" "9" 400]
