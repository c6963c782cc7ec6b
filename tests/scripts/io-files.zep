Zep [Title: "Reading and writing files, listing and changing folders"]
; in-temp-dir

has?: func [series value] [not not find series value]

; Text is written as UTF-8 with LF line ends; /binary stores bytes as given.
write %t.txt "x^/y é"
expect #{780A7920C3A9} [read/binary %t.txt]
expect "x^/y é" [read %t.txt]
write/binary %b.bin #{00FF0D0A}
expect #{00FF0D0A} [read/binary %b.bin]
; Any other value is written as its mold.
write %v.txt [1 "two" %three]
expect {[1 "two" %three]} [read %v.txt]

; /lines: LF and CR LF end lines; a final line end makes no empty line.
write/binary %crlf.txt #{610D0A620A0A630D}
expect ["a" "b" "" "c^M"] [read/lines %crlf.txt]
write/binary %end.txt #{610A}
expect ["a"] [read/lines %end.txt]
write/lines %l.txt ["a" "b"]
expect #{610A620A} [read/binary %l.txt]
write/lines %l.txt "a"
expect #{610A} [read/binary %l.txt]
write/lines %l.txt [1 [x y] "s"]
expect "1^/[x y]^/s^/" [read %l.txt]
write/lines/append %l.txt ["t"]
expect ["1" "[x y]" "s" "t"] [read/lines %l.txt]

; An empty file is an empty value of each kind.
write %e.txt ""
expect "" [read %e.txt]
expect #{} [read/binary %e.txt]
expect [] [read/lines %e.txt]

; /binary wins over /lines, whatever the file's size or kind.
foreach [file expected] [%end.txt #{610A} %e.txt #{} %/dev/null #{}][
	expect expected [read/binary/lines file]
	expect expected [read/lines/binary file]
]

; Slices: /seek from the start, /part bytes; past the end is empty.
write %five.txt "abcde"
expect "cde" [read/seek %five.txt 2]
expect #{6364} [read/binary/seek/part %five.txt 2 2]
expect "abc" [read/part %five.txt 3]
expect "" [read/part %five.txt 0]
expect "" [read/seek %five.txt 10]
expect "abcde" [read/part %five.txt 100]
expect-error 'script 'invalid-refine-arg [read/part %five.txt 1.5]

; /append never truncates; /seek writes in place, past the end with zeros.
write/append %five.txt "fg"
expect "abcdefg" [read %five.txt]
write/seek %five.txt "XY" 0
expect "XYcdefg" [read %five.txt]
write/seek %five.txt "Z" 9
expect #{5859636465666700005A} [read/binary %five.txt]
write/append %new.txt "n"
expect "n" [read %new.txt]

; /part: characters of a string, bytes of a binary; 0 or less writes nothing.
write/part %p.txt "héllo" 2
expect "hé" [read %p.txt]
write/part %p.txt "zzz" 0
expect "hé" [read %p.txt]
write/part %p.txt #{010203} 0
expect "hé" [read %p.txt]
write/part %p.txt #{010203} -1
expect "hé" [read %p.txt]
write/part %p.txt #{010203} 2
expect #{0102} [read/binary %p.txt]
expect-error 'script 'invalid-refine-arg [write/part %p.txt "x" 1.5]

; UTF-8 names.
write %"é€ x.txt" "ü"
expect "ü" [read %"é€ x.txt"]
assert [has? read %. %"é€ x.txt"]

; Listing: bare names, folders with a slash, never . or ..; the root too.
call/shell/wait "mkdir sub && touch sub/inner.txt"
listing: read %.
assert [has? listing %sub/]
assert [has? listing %t.txt]
assert [not has? listing %./]
assert [not has? listing %../]
expect [%inner.txt] [read %sub/]
expect [%inner.txt] [read %sub/.]
assert [has? read %sub/.. %sub/]
assert [has? read %/ %tmp/]
expect-error 'access 'cannot-open [read %missing-folder/]

; Errors name the file: missing file, missing folder, a folder as a file.
foreach [code name] [
	[read %missing.txt] %missing.txt
	[read/binary %missing-folder/x] %missing-folder/x
	[read %sub] %sub
	[write %sub "x"] %sub
	[write %missing-folder/x.txt "x"] %missing-folder/x.txt
	[write/append %missing-folder/x.txt "x"] %missing-folder/x.txt
][
	error: try code
	expect error! [type? :error]
	expect 'cannot-open [error/id]
	expect name [error/arg1]
]

; Files whose size is unknown (here /proc) are read whole.
assert [has? read %/proc/self/status "Name:"]
assert [has? read/lines %/proc/self/status "Name:^-zep"]
expect "Na" [read/part %/proc/self/status 2]
expect "me" [read/part/seek %/proc/self/status 2 2]
; An endless device read in part stops there.
expect #{000000} [read/binary/part %/dev/zero 3]
expect 16 [length? read/binary/part/seek %/dev/urandom 16 4]

; query gives the last write as a UTC date!; none for what is not there.
write %q.txt "q"
expect date! [type? query %q.txt]
assert [(absolute difference query %q.txt now/utc) < 0:01:00]
expect none [query %missing.txt]
expect none [query %q.txt/]
expect date! [type? query %sub/]

; size? of a named pipe answers at once (its size is unknown) rather than
; waiting for a writer; of a folder or a missing file, none.
call/shell/wait "mkfifo fifo"
expect 0 [size? %fifo]
expect true [delete %fifo]
expect reduce [10 none none] [reduce [size? %five.txt size? %sub/ size? %missing.txt]]

; rename and delete answer success; delete takes empty folders.
expect true [rename %q.txt %r.txt]
expect false [rename %q.txt %s.txt]
expect "q" [read %r.txt]
expect true [delete %r.txt]
expect false [delete %r.txt]
expect false [delete %sub/]
expect true [delete %sub/inner.txt]
expect true [delete %sub/]
expect false [delete %sub/]

; Refinements that files do not take.
expect-error 'internal 'not-done [read/as %t.txt 'utf-8]
expect-error 'internal 'not-done [write/allow %t.txt "x" [read]]
expect-error 'internal 'not-done [write/as %t.txt "x" 'utf-8]

; A file that disappears between listing and reading.
write %gone.txt "g"
listing: read %.
call/shell/wait "rm gone.txt"
assert [has? listing %gone.txt]
error: try [read pick find listing %gone.txt 1]
expect %gone.txt [error/arg1]
