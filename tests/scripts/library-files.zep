Zep [
	Title: "File names, paths, directories, collect, extract, split and boot arguments"
]

; Local paths to file names: both separators, runs collapsed; a colon is
; an ordinary character on this platform.
foreach [text expected] [
	"dir\\sub\"        %dir/sub/
	"dir//"            %dir/
	"\\server\share\"  %/server/share/
	"/usr/local/bin"   %/usr/local/bin
	"C:\dir\file"      %"C:/dir/file"
	"a:b:c"            %"a:b:c"
	"a %20b"           %"a %20b"
	""                 %""
][
	expect expected [to-zep-file text]
	expect expected [to-zep-file to file! text]
]

foreach [expected code] reduce [
	true [dir? %a/]
	false [dir? %a]
	false [dir? %""]
	true [dir? http://x/]
	%a/ [dirize %a]
	%a/ [dirize %a/]
	"a/" [dirize "a"]
	http://x/ [dirize http://x]
][
	expect expected code
]
f: %a
expect false [same? f dirize f]
expect false [same? f to-zep-file f]
; From the value's position, as a file! whichever type it was given as.
expect %/y [to-zep-file next "x/y"]
expect file! [type? to-zep-file "y"]
expect false [same? g: %/a/b clean-path g]
expect %a [f]

; clean-path against an active directory of our choosing.
system/options/path: %/tmp/
old: system/options/path
foreach [path expected] [
	%/a/./b/../c/  %/a/c/
	%/a//b         %/a/b
	%/a/b/         %/a/b/
	%/a/b/..       %/a
	%/a/..         %""
	%/..           %""
	%/../a         %/a
	%/a/b/../../.. %""
	%x/y           %/tmp/x/y
	%x/../../y     %/y
	%.             %/tmp
	%./            %/tmp/
	%//x           %/tmp/x
	http://host/a/../b        http://host/b
	http://host/a/./b/        http://host/a/b/
	http://host//a            http://host//a
	"/a/b/../c"    "/a/c"
	"a/b/../c"     "a/c"
	"a/../b"       "b"
	"../b"         "b"
	%/a/.b/c       %/a/.b/c
	%/a/b.c/d/     %/a/b.c/d/
	%.x/y          %/tmp/.x/y
	%y/            %/tmp/y/
	"a/b/"         "a/b/"
	http:x         http:x
][
	expect expected [clean-path path]
]
expect %a/../b [clean-path/only %a/../b]
expect %a/../b/ [clean-path/only/dir %a/../b]
expect %/a/ [clean-path/dir %/a]
expect %/a/b/ [clean-path/dir %/a/b/]
; /only returns a copy.
f: %a
expect false [same? f clean-path/only f]

; split-path: directory and target.
foreach [target expected] reduce [
	%/ [%/ #(none)]
	%. [%./ #(none)]
	%.. [%../ #(none)]
	%./ [%./ #(none)]
	%../ [%../ #(none)]
	%/a/b/c [%/a/b/ %c]
	%/a/b/ [%/a/ %b/]
	%c [%./ %c]
	%a/.. [%a/ %../]
	%a/. [%a/ %./]
	http://x.com/a/b [http://x.com/a/ %b]
][
	expect expected [split-path target]
]

; The active directory.
root: to file! rejoin ["/tmp/zep-library-files-" random/secure 1000000000 "/"]
create-dir root
sub: append copy root %sub/
system/options/path: root
expect root [what-dir]
expect root [to-zep-file get-current-dir]
expect false [same? what-dir what-dir]
expect %sub/ [make-dir %sub]
expect %sub/ [make-dir %sub/]
expect root [what-dir]
expect sub [change-dir %sub]
expect sub [to-zep-file get-current-dir]
expect root [change-dir %..]
expect sub [change-dir 'sub]
expect root [change-dir root]
expect sub [change-dir sub]
expect sub [normalize-dir %.]
expect root [normalize-dir %..]
expect %/x/ [normalize-dir %/x]
expect append copy sub %y/ [normalize-dir 'y]
change-dir root
expect-error 'access 'cannot-open [change-dir %missing]
expect root [what-dir]
expect root [to-zep-file get-current-dir]

; Assigning the path moves the current directory; only a file! will do.
system/options/path: sub
expect sub [to-zep-file get-current-dir]
expect-error 'script 'invalid-type [system/options/path: 1]
expect sub [system/options/path]
expect-error 'access 'cannot-open [system/options/path: append copy root %missing/]
expect sub [system/options/path]
expect sub [to-zep-file get-current-dir]
; An in-place change of the path moves the current directory, once.
system/options/path: root
append system/options/path %sub/
expect sub [to-zep-file get-current-dir]
expect sub [system/options/path]
system/options/path: root

; make-dir and make-dir/deep.
expect %d/ [make-dir %d]
expect true [exists? append copy root %d/]
expect %d/ [make-dir %d]
expect %"" [make-dir %""]
expect-error 'access 'no-create [make-dir %x/y/z]
expect %x/y/z/ [make-dir/deep %x/y/z]
expect true [exists? append copy root %x/y/z/]
expect append copy root %p/q/ [make-dir/deep append copy root %p/q]
expect true [exists? append copy root %p/q/]
expect append copy root %p/q/ [make-dir/deep append copy root %p/q/]

; collect: KEEP and COLLECTED in nested blocks, parens and paths.
foreach [expected code] [
	[1 [2 3]] [collect [keep 1 keep/only [2 3]]]
	[1 2 3] [collect [keep [1 2] keep 3]]
	[20 30] [collect [foreach x [1 2 3] [if x > 1 [keep x * 10]]]]
	[1 2] [collect [keep 1 (keep 2)]]
	[a b] [collect [keep 'a append collected 'b]]
	[] [collect []]
	["keep"] [collect [keep "keep"]]
	[[1] 2] [collect [keep/only collect [keep 1] keep 2]]
][
	expect expected code
]
expect 5 [keep: 5 collect [keep 1] keep]
; Only KEEP and COLLECTED change meaning: SELF, locals and arguments keep theirs.
o: make object! [a: 1 f: func [body into] [collect [keep self/a keep a keep body keep into]]]
expect [1 1 2 3] [o/f 2 3]
; Nested and recursive collects each keep into their own buffer.
tree: func [n] [collect [keep n if n > 0 [keep/only tree n - 1]]]
expect [2 [1 [0]]] [tree 2]
buffer: [0]
expect [0 1 2] [collect/into [keep 1 keep 2] buffer]
expect "ab" [collect/into [keep "a" keep #"b"] copy ""]
position: next [x y]
expect [y 1] [collect/into [keep 1] position]

; extract.
foreach [expected code] [
	[1 3 5] [extract [1 2 3 4 5] 2]
	[1 2 3] [extract [1 2 3] 0]
	[1 2 3] [extract [1 2 3] -4]
	[2 4] [extract/index [1 2 3 4 5] 2 2]
	"ace" [extract "abcdef" 2]
	[[a] [c]] [extract [[a] b [c] d] 2]
	[] [extract [] 3]
	[0 1 3] [extract/into [1 2 3] 2 [0]]
][
	expect expected code
]

; split, with the examples of its edge cases.
foreach [expected code] [
	["a" "b"] [split "a,b" ","]
	["a" "b" ""] [split "a,b," ","]
	["" "a"] [split ",a" ","]
	[""] [split "" ","]
	["a" "" "b"] [split "a,,b" #","]
	["a" "b" "c"] [split "a--b--c" "--"]
	["a" "b" "c"] [split "a b^-c" make bitset! " ^-"]
	["abc"] [split "abc" ","]
	[%a %b] [split %a/b "/"]
][
	expect expected code
]
expect-error 'script 'invalid-arg [split "abc" ""]

; extract-boot-args: the command line split into boot and args.
foreach [line boot args rest] [
	{"C:\Program Files\x\zep.exe" -v "a b" c}
		"C:\Program Files\x\zep.exe" ["-v" "a b" "c"] {-v "a b" c}
	"zep" "zep" [] ""
	"zep  " "zep" [] ""
	"  zep   a  " "zep" ["a"] "a  "
	{^- "zep"  a} "zep" ["a"] "a"
	"   " #(none) [] ""
	{zep script.zep "} "zep" ["script.zep" ""] {script.zep "}
	{zep ""} "zep" [""] {""}
	{zep "a b"} "zep" ["a b"] {"a b"}
	"zep^-a^- b" "zep" ["a" "b"] "a^- b"
	{zep a"b c"d e} "zep" [{a"b c"d} "e"] {a"b c"d e}
	"" #(none) [] ""
][
	system/script/args: copy line
	expect args [extract-boot-args]
	expect boot [system/options/boot]
	expect args [system/options/args]
	expect rest [system/script/args]
]
system/script/args: none
extract-boot-args
expect [#(none) []] [reduce [system/options/boot system/options/args]]

system/options/path: %/tmp/
call/wait rejoin ["rm -r " root]
expect false [exists? root]
