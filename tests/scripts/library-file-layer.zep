Zep [
	Title: "make-dir/deep's clean-up and flip-exe-flag, on the file layer"
]

; These need the file layer's read, write and delete.
either error? try [write %/tmp/zep-file-layer-probe "x" delete %/tmp/zep-file-layer-probe] [
	print "skipped: no file layer"
][
	root: to file! rejoin ["/tmp/zep-library-file-layer-" random/secure 1000000000 "/"]
	make-dir root
	system/options/path: root

	; A third level that cannot be made: the two levels made before it go.
	long: append/dup copy %"" #"x" 300
	expect-error 'access 'cannot-open [make-dir/deep append copy %a/b/ long]
	expect false [exists? %a/]
	make-dir %a
	expect-error 'access 'cannot-open [make-dir/deep append copy %a/b/c/ long]
	expect true [exists? %a/]
	expect false [exists? %a/b/]

	; flip-exe-flag: the subsystem byte of a Windows executable goes 2 -> 3
	; -> 2; a file that is none is refused and left as it was.
	exe: append/dup copy #{4D5A} #{00} 58
	append exe #{80000000}
	append/dup exe #{00} 128 - length? exe
	append exe #{50450000}
	append/dup exe #{00} 88
	append exe #{0200}
	append/dup exe #{00} 32
	write/binary %zep.exe exe
	flip-exe-flag %zep.exe
	changed: read/binary %zep.exe
	expect 3 [pick changed 128 + 92 + 1]
	poke exe 128 + 92 + 1 3
	expect exe [changed]
	flip-exe-flag root
	expect 2 [pick read/binary %zep.exe 221]
	foreach bytes [#{} #{4D5A} #{504500004D5A} #{4D5A0000}] [
		write/binary %other bytes
		expect-error 'script 'invalid-data [flip-exe-flag %other]
		expect bytes [read/binary %other]
	]
	; A "PE" before the one the header names.
	bad: copy exe
	change skip bad 8 #{5045}
	write/binary %other bad
	expect-error 'script 'invalid-data [flip-exe-flag %other]

	system/options/path: %/tmp/
	call/wait rejoin ["rm -r " root]
]
