Zep [Title: "Library functions run as compiled code: the tracer, the profiler and error reports show their calls, not their bodies"]

; The tracer shows the calls of rejoin and collect and their results, and
; the user's code they run: the block rejoin reduces, the block collect
; evaluates, and the comparator that sort calls from inside it. Nothing of
; the library functions' own bodies (their helpers included) shows.
cmp: func [a b] [a > b]
g: func [b] [rejoin ["<" collect [keep sort/compare copy b :cmp] ">"]]
print "~~~ trace"
trace [g [1 2]]

; The profiler counts the calls of library functions, not the calls their
; bodies make.
print "~~~ profile"
do/trace [g [1 2] g [3 4]] :system/tools/profiler
rows: make block! 10
foreach [name count time] system/tools/profiling [append rows reduce [form name count]]
foreach [name count] sort/skip rows 2 [print [name count]]

; An error raised in a library function's body shows the user's call as
; near and the library function as where; id and arguments are as raised.
print "~~~ errors"
show: func [e [error!]] [print mold/flat reduce [e/id e/arg1 e/where e/near]]
h: func [x] [sum x]
show try [h [1 "a"]]
show try [do %no-such-folder/no-such-script.zep]
show try [modulo 1 0]
show try [1 // 0]
k: func [] [cause-error 'script 'invalid-arg [7]]
show try [k]
; A library function called by another one from the user's code: the
; outer call is the user's.
show try [average [1 "a"]]
; Errors in the user's code that a library function runs stay there, and
; so do those of a function the user made inside such code.
show try [collect [keep 1 + none]]
show try [time-it [to integer! "x"]]
f: first collect [keep func [] [1 / 0]]
show try [f]
; Which code is the library's is remembered between searches; functions
; the script makes stay its own across collections, as do those a library
; function makes from the script's code.
loop 2 [
	f: func [] [1 / 0]
	show try [f]
	g: first collect [keep func [] [to integer! "y"]]
	show try [g]
	recycle
]
