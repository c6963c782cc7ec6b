Zep [Title: "Routines: quiet stores, shifts, tuples, counting, the stack, the process"]

; set-quiet skips the owner's on-change*; set-slot-quiet skips on-deep-change*.
calls: 0
o: make object! [x: 1 on-change*: func [word old new][calls: calls + 1]]
o/x: 2
expect 1 [calls]
expect 5 [set-quiet in o 'x 5]
expect 5 [o/x]
expect 1 [calls]
expect-error 'script 'expect-arg [set-quiet "x" 5]
blk: [1 2]
expect [1 2] [head set-slot-quiet tail blk 9]
expect [9 2] [head set-slot-quiet blk 9]
expect-error 'script 'expect-arg [set-slot-quiet "ab" 1]

; Shifts: the 32-bit machine shifts; negative counts are 0, counts of 32 or
; more fill with the sign (arithmetic) or zero.
foreach [code result] [
	[shift-right -8 1] -4
	[shift-logical -8 1] 2147483644
	[shift-left 1 4] 16
	[shift-left 1 31] -2147483648
	[shift-left 1 32] 0
	[shift-right -5 40] -1
	[shift-right 5 40] 0
	[shift-logical -1 32] 0
	[shift-left 3 -2] 3
	[1 << 4] 16
	[-16 >> 2] -4
	[-16 >>> 28] 15
][
	expect result code
]

; Tuple builders.
foreach [code result] [
	[as-color 255 128 0] 255.128.0
	[as-color 256 0 0] 0.0.0
	[as-color 300 0 0] 44.0.0
	[as-ipv4 192 168 0 1] 192.168.0.1
	[as-ipv4 256 0 0 0] 0.1.0.0
	[as-ipv4 0 0 0 256] 0.0.0.0
	[as-rgba 1 2 3 4] 1.2.3.4
][
	expect result code
]
e: try [as-color 1 -1 -2]
expect [script invalid-arg -1] [reduce [e/type e/id e/arg1]]
expect-error 'script 'invalid-arg [as-rgba 0 0 0 -1]

; count-chars: UTF-8 characters between two positions of one binary.
b: to binary! "aé€"
expect 6 [length? b]
expect 3 [count-chars b tail b]
expect 2 [count-chars b skip b 3]
expect 1 [count-chars next b skip b 3]
expect 0 [count-chars tail b b]
expect 0 [count-chars b b]

; The argument stack: pick-stack is none out of range; frame-index? is
; the cell index of the current function's arguments base.
expect none [pick-stack 0]
expect none [pick-stack -1]
expect none [pick-stack 100000]
expect integer! [type? stack-size?]
f: func [a b][reduce [pick-stack frame-index? + 1 pick-stack frame-index? + 2]]
expect [11 22] [f 11 22]
g: func [blk][collect-calls blk]
h: func [][g copy []]
calls: h
expect [g h] [reduce [calls/1 calls/3]]
expect true [integer? calls/2]
expect false [tracing?]

; Collector state.
expect true [system/state/GC/active?]
n: system/state/GC/series-cycles
recycle
expect true [system/state/GC/series-cycles > n]
expect integer! [type? system/state/GC/nodes-cycles]

; system/words reaches the global words where a local word hides them.
k: func [/all][system/words/all [true 1]]
expect 1 [k]
expect true [same? system/words context? 'print]
expect -1 [class-of system/words]

; The type tests, and the typeset tests reading their words at each call.
expect [#(true) #(false) #(true) #(false)] [reduce [block? [a] block? pick [(a)] 1 paren? pick [(a)] 1 integer? 1.0]]
expect [#(true) #(true) #(true) #(false)] [reduce [any-string? %f series? "x" any-block? 'a/b number? #"a"]]
saved: :any-string!
any-string!: make typeset! [file!]
expect false [any-string? "x"]
expect true [any-string? %x]
any-string!: :saved
expect true [any-string? "x"]
; Every typeset test against its typeset, for values of many types, also
; after each typeset word is rebound and after it holds no typeset.
typeset-tests: [
	any-list? any-list! any-block? any-block! any-function? any-function!
	any-object? any-object! any-path? any-path! any-string? any-string!
	any-word? any-word! series? series! number? number! immediate? immediate!
	scalar? scalar! all-word? all-word! any-point? any-point! planar? planar!
]
samples: reduce [1 1.5 10% #"a" "s" %f <t> [b] quote (p) 'a/b 'w first [w:] /r
	none true 1x2 1.2.3 $1 12:00 1-Jan-2020 make object! [] :print :append func [][]]
check-typesets: func [/local ok][
	ok: true
	foreach [test word] typeset-tests [
		foreach v samples [
			if (do reduce [test quote :v]) <> either find get word type? :v [true][false] [ok: false]
		]
	]
	ok
]
expect true [check-typesets]
foreach [test word] typeset-tests [
	saved: get word
	set word make typeset! [pair!]
	expect true [do reduce [test 1x2]]
	expect false [do reduce [test 1.2.3]]
	set word 'not-a-typeset
	expect false [do reduce [test 1x2]]
	set word :saved
]
expect true [check-typesets]

; Directories and files.
dir: get-current-dir
expect file! [type? dir]
expect #"/" [pick back tail dir 1]
expect true [exists? dir]
expect false [exists? %/no/such/file/here]
tmp: to file! append append copy "/tmp/zep-routines-" form random/secure 1000000000 "/"
create-dir tmp
expect true [exists? tmp]
e: try [create-dir tmp]
expect [access no-create] [reduce [e/type e/id]]
expect tmp [set-current-dir tmp]
expect tmp [get-current-dir]
set-current-dir dir
e: try [set-current-dir %/no/such/dir]
expect [access cannot-open %/no/such/dir] [reduce [e/type e/id e/arg1]]
call/wait/shell append copy "rmdir " tmp

; os-info on Linux.
info: os-info
expect [name arch version build] [reflect info 'words]
expect "Linux" [copy/part info/name 5]
expect word! [type? info/arch]
expect 3 [length? info/version]
; Python's view of the same system as the oracle.
oracle: copy ""
call/wait/output {python3 -c "import os, platform; r = os.uname().release.split('-')[0].split('.'); print('Linux ' + platform.freedesktop_os_release()['PRETTY_NAME']); print('.'.join((r + ['0', '0'])[:3])); print(os.uname().version.split('#')[1].split()[0] if '#' in os.uname().version else 0)"} oracle
oracle: parse oracle [collect [keep to "^/" skip keep to "^/" skip keep to "^/"]]
expect oracle/1 [info/name]
expect first transcode form oracle/2 [info/version]
expect to integer! form oracle/3 [info/build]

; The in-process clipboard.
expect true [write-clipboard "clip"]
expect "clip" [read-clipboard]
expect true [write-clipboard [%a.txt %b/]]
expect [%a.txt %b/] [read-clipboard]
expect true [write-clipboard none]
expect none [read-clipboard]
expect false [write-clipboard 3]
expect false [write-clipboard [%a "b"]]
