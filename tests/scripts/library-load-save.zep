Zep [Title: "load and save: text, binaries, files and the codec registry"]
; in-temp-dir

; load of text: one value alone, several in a block, refinements.
foreach [code expected] [
	[load "1 2"]                [1 2]
	[load "1"]                  1
	[load/all "1"]              [1]
	[load ""]                   []
	[load #{312032}]            [1 2]
	[load/part "1 2 3" 0]       []
	[load/part "1 2 3" 3]       [1 2]
	[load/into "1 2" [0]]       [0 1 2]
	[load/as "1 2" none]        [1 2]
	[load "Zep [] 1"]           [Zep [] 1]
][
	expect expected code
]
src: "1 2 3"
expect [] [load/part src src]
expect 1 [load/next src 'pos]
expect " 2 3" [pos]
expect [1] [load/next/all src 'pos]
expect-error 'script 'invalid-refine-arg [load/as "1" 'nosuch]
expect-error 'script 'invalid-refine-arg [save/as none 1 'nosuch]

; load/trap: the values before a bad token, the text from the error, the error.
result: load/trap "1 2 3x 4"
expect [1 2] [first result]
expect "3x 4" [second result]
expect 'invalid [get in third result 'id]
expect reduce [[1 2] none none] [load/trap "1 2"]

; save to none, a string and a binary: molded text, no outer brackets.
foreach [code expected] [
	[save none [a b]]                   "a b"
	[save/all none [a b]]               "a b^/"
	[save none "x"]                     {"x"}
	[save/header none 1 context [Title: "T" Author: none]]
		{Zep [^/^-Title: "T"^/]^/^/1}
	[save/header none 1 [Title: "T" Author: none]]
		{Zep [^/^-Title: "T"^/^-Author: none^/]^/^/1}
	[save/length none [a b]]            {Zep [^/^-length: 3^/]^/^/a b}
	[save/length/header none [a b] [Title: "T" length: 5]]
		{Zep [^/^-Title: "T"^/^-length: 3^/]^/^/a b}
	[save "s: " [a b]]                  "s: a b"
][
	expect expected [to string! do code]
]
expect #{00612062} [save #{00} [a b]]

; Files: a suffix that names a codec goes through it (any case), other
; files are text that loads back.
data: [1 "two" 3.0 [four] #{05}]
save %d.zepbin data
expect #{5A455042494E} [copy/part read/binary %d.zepbin 6]
expect data [load %d.zepbin]
save %d.txt data
expect {1 "two" 3.0 [four] #{05}} [read %d.txt]
expect data [load %d.txt]
save %noext data
expect data [load %noext]
make-dir %sub/
write %sub/f.txt "x"
expect [%f.txt] [load %sub/]

; The registry: any record of the codec shape is found by key and by
; suffix (the JSON and CSV records spell their first fields capitalised).
seen: copy []
put system/codecs 'test make object! [
	Title: "Test codec" Name: 'Test Mime-Type: [text/x-test] Suffixes: [%.tst %.tst2]
	encode: func [value where][append seen reduce ['encode :value where] "encoded"]
	decode: func [source][append seen reduce ['decode source] 'decoded]
]
expect 'decoded [load %a.TST]
expect [decode %a.TST] [seen]
expect 'decoded [load/as "text" 'test]
save %b.tst2 [x]
expect "encoded" [read %b.tst2]
expect "encoded" [to string! save/as none 5 'test]
put system/codecs 'writes make object! [
	title: "" name: 'W mime-type: [] suffixes: [%.w]
	encode: func [value where][write where "by codec" where]
	decode: func [source][source]
]
expect true [unset? save %c.w 1]
expect "by codec" [read %c.w]
expect %c.w [load/as %c.w 'writes]
