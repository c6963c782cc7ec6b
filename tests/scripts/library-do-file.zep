Zep [Title: "do of script files: header, script object, folders, includes"]
; in-temp-dir

make-dir %lib/
make-dir %lib/deep/
top: what-dir

; Text before the header is skipped, also when it holds "Zep [" in a
; string or a comment; the header becomes system/script/header.
write %a.zep {#!/usr/bin/env zep
print "Zep [" ; Zep [
Zep [Title: "A" Version: 1.2.3]
reduce [system/script/header/Title system/script/header/Version system/script/args]}
expect reduce ["A" 1.2.3 none] [do %a.zep]
expect ["A" 1.2.3 "x y"] [do/args %a.zep "x y"]

; The script object, its folder and the source-file stack while it runs;
; all of them are back afterwards.
write %lib/b.zep {Zep [Title: "B" currencies: [QQQ]]
reduce [
	system/script/parent/header/Title
	system/script/path = what-dir
	last system/state/source-files
	length? system/state/source-files
]}
outer: system/script
count: length? system/state/source-files
expect reduce [outer/header/Title true %lib/b.zep count + 1] [do %lib/b.zep]
expect true [same? outer system/script]
expect top [what-dir]
expect count [length? system/state/source-files]
expect true [to logic! find system/locale/currencies/list 'QQQ]

; The script's folder is the cleaned path up to the file's name, however
; the path was written.
make-dir %lib/v.1/
write %lib/v.1/c.zep "Zep [] system/script/path"
foreach path [%lib/v.1/c.zep %./lib/deep/../v.1/./c.zep %lib//v.1/c.zep][
	expect append copy top %lib/v.1/ [do path]
]
expect append copy top %lib/v.1/ [do append copy top %lib/deep/../v.1/c.zep]

; An error leaves the same state behind it and reaches the caller.
write %lib/fails.zep "Zep [] x: 1 / 0"
expect-error 'math 'zero-divide [do %lib/fails.zep]
expect true [same? outer system/script]
expect top [what-dir]
expect count [length? system/state/source-files]

; A throw named console ends the script with its value; an error value
; returned as the last value is returned, not raised.
write %throws.zep "Zep [] throw/name 5 'console 6"
expect 5 [do %throws.zep]
write %returns.zep "Zep [] make error! {returned}"
expect true [error? do %returns.zep]

; No header, a header that only a text search would see, Zep/System.
foreach text [
	"print 1"
	{print "Zep []"}
	"; Zep []^/1"
	"Zep^M^/[]"
][
	write %none.zep text
	expect-error 'syntax 'no-header [do %none.zep]
]
write %sys.zep "Zep/System [] 1"
expect-error 'internal 'zep-system [do %sys.zep]
; A folder is no script: it cannot be opened as one, with or without
; its slash; the folder stays the active one.
foreach folder [%lib/ %lib] [
	error: try [do folder]
	expect reduce ['cannot-open folder] [reduce [error/id error/arg1]]
	expect top [what-dir]
]

; Directives are expanded before the script runs; #include is relative to
; the including file and defines its macros for the code after it.
write %lib/deep/m.zep {Zep [] #macro twice: func [x][x * 2] included: yes}
write %lib/inc.zep {Zep [] #include %deep/m.zep reduce [twice 21 included]}
expect reduce [42 true] [do %lib/inc.zep]
write %inc2.zep {Zep [] #if 1 < 2 [#include %lib/inc.zep]}
expect reduce [42 true] [do %inc2.zep]

; do of a block with /expand runs the preprocessor first.
expect 7 [do/expand load "#either true [7] [8]"]
