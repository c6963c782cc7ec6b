Zep [
	Title: "What start-up sets"
	Purpose: {
		What changes from one run to the next: the active directory, the
		cache folder, and the command line split into system/options. This
		file runs at every start, after every other library file.
	}
]

; What start-up sets: the active directory, the cache folder, and the
; command line in system/options and system/script/args.
unless system/options/path [
	; A current directory that is gone (removed while the shell stood in
	; it) leaves the path at the root, and the process where it was.
	either error? try [system/options/path: to-zep-file get-current-dir] [
		set-quiet in system/options 'path copy %/
	] []
]
unless system/options/cache [
	; An empty HOME names no folder; a relative one is taken from the
	; directory the process starts in, so that the cache stays where it is
	; when scripts change directory.
	system/options/cache: do function [] [
		home: get-env "HOME"
		if any [none? home  empty? home] [home: "/tmp"]
		append clean-path/dir to-zep-file home %.zep/
	]
]
; The command line's text is made from the arguments, with double quotes put
; around those that hold blanks: split again, it could not tell those quotes
; from quotes given inside an argument. So the process's own command line
; takes its arguments as they were given, and its text is cut where start-up
; marked the first argument after the program's name; a text that was there
; before is split.
unless system/script/args [
	system/script/args: head boot-command-line
	system/options/boot: take boot-arguments
	system/options/args: boot-arguments
	remove/part system/script/args boot-command-line
]
unset 'boot-command-line
unset 'boot-arguments
unless system/options/boot [extract-boot-args]
