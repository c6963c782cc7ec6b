Zep [
	Title: "What start-up sets"
	Purpose: {
		What changes from one run to the next: the active directory, the
		cache folder, and the command line split into system/options. This
		file runs at every start, after every other library file.
	}
]

; What start-up sets: the active directory, the cache folder, and the
; command line split into system/options.
unless system/options/path [
	; A current directory that is gone (removed while the shell stood in
	; it) leaves the path at the root, and the process where it was.
	either error? try [system/options/path: to-zep-file get-current-dir] [
		set-quiet in system/options 'path copy %/
	] []
]
unless system/options/cache [
	system/options/cache: append to-zep-file any [get-env "HOME" "/tmp"] %/.zep/
]
unless system/script/args [system/script/args: boot-command-line]
unset 'boot-command-line
unless system/options/boot [extract-boot-args]
