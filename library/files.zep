Zep [
	Title: "Files, paths, the thru-cache and boot arguments"
	Purpose: {
		File names in the language's notation ("/" separators, directories
		ending in "/"), the active directory, directory creation, the local
		disk cache of remote files, COLLECT, EXTRACT and SPLIT, and the
		splitting of the command line into system/options.
	}
]

to-zep-file: func [
	"Converts a local system file path to a Zep file path"
	path [file! string!]
	/local result slash? char
][
	; Backslashes and slashes both separate; a run of them becomes one "/".
	; Paths are POSIX, so a colon is an ordinary character.
	; A path without either takes the characters as they stand.
	unless any [find path #"\" find path "//"] [return make file! path]
	result: make file! length? path
	slash?: false
	foreach char path [
		either find "\/" char [
			unless slash? [append result #"/" slash?: true]
		][
			slash?: false
			append result char
		]
	]
	result
]

dir?: func [
	"Returns TRUE if the value looks like a directory spec"
	file [file! url!]
][
	#"/" = pick back tail file 1
]

dirize: func [
	"Returns a copy of the path turned into a directory"
	path [file! string! url!]
][
	either #"/" = pick back tail path 1 [copy path] [append copy path #"/"]
]

clean-path: func [
	[no-trace]
	"Cleans-up '.' and '..' in path; returns the cleaned path"
	file [file! url! string!]
	/only "Do not prepend current directory"
	/dir "Add a trailing / if missing"
	/local scheme path dir-path cut pos parts result pending part file-path?
][
	file-path?: file? file
	scheme: none
	if all [url? file pos: find file #"/"] [scheme: copy/part file pos]

	; The working path, from the active directory (what-dir's copy of it).
	path: case [
		any [only not file-path?] [copy file]
		#"/" = pick file 1 [
			; A single leading "/" keeps only the root; each further one keeps
			; one more leading component of the active directory.
			dir-path: dirize system/options/path
			cut: next dir-path
			file: next file
			while [all [#"/" = pick file 1 pos: find cut #"/"]] [
				file: next file
				cut: next pos
			]
			append clear cut file
			dir-path
		]
		true [append dirize system/options/path file]
	]
	if all [dir #"/" <> pick back tail path 1] [append path #"/"]
	if only [return path]
	; Without an empty, "." or ".." component between its ends (no "//",
	; no component starting with a dot) the scan below leaves the path as
	; it stands: the common case skips it.
	if all [
		none? scheme
		not find path "//"
		not find path "/."
		#"." <> pick path 1
	][
		return path
	]

	; Scan the components from the end, counting the ".." still to apply.
	parts: split either scheme [skip path length? scheme] [path] #"/"
	result: make type? path length? path
	pending: 0
	parts: tail parts
	while [not head? parts] [
		parts: back parts
		part: pick parts 1
		case [
			part = ".." [pending: pending + 1]
			part = "." []
			tail? part [
				; The stretch before the first separator holds nothing.
				unless head? parts [
					if any [not file-path? #"/" <> pick result 1] [insert result #"/"]
				]
			]
			pending > 0 [pending: pending - 1]
			true [
				insert result part
				; The first component has no separator in front of it.
				unless head? parts [insert result #"/"]
			]
		]
	]
	if scheme [insert result scheme]
	if all [#"/" = pick result 1 #"/" <> pick path 1] [remove result]
	result
]

split-path: func [
	[no-trace]
	"Splits a file or URL path. Returns a block containing path and target"
	target [file! url!]
	/local pos dir file
][
	if find ["/" "." ".." "./" "../"] form target [
		return reduce [dirize target none]
	]
	pos: tail target
	if #"/" = pick back pos 1 [pos: back pos]
	pos: either pos: find/reverse pos #"/" [next pos] [target]
	dir: copy/part target pos
	if tail? dir [dir: copy %./]
	file: to file! copy pos
	if find ["." ".."] form file [append file #"/"]
	reduce [dir file]
]

normalize-dir: func [
	"Returns an absolute directory spec"
	dir [file! word! path!]
][
	unless file? dir [dir: to file! mold dir]
	if #"/" <> pick dir 1 [dir: clean-path append copy system/options/path dir]
	if find dir #"\" [dir: to-zep-file dir]
	if #"/" <> pick back tail dir 1 [dir: append copy dir #"/"]
	dir
]

what-dir: func [
	"Returns the active directory path"
][
	dirize system/options/path
]

change-dir: func [
	"Changes the active directory path"
	dir [file! word! path!] "New active directory of relative path to the new one"
][
	dir: normalize-dir dir
	unless exists? dir [do make error! [type: 'access id: 'cannot-open arg1: dir]]
	system/options/path: dir
]

make-dir: func [
	"Creates the specified directory. No error if already exists"
	path [file!]
	/deep "Create subdirectories too"
	/local parts current pos created result part dir
][
	if tail? path [return path]
	if #"/" <> pick back tail path 1 [path: dirize path]
	if exists? path [return path]
	unless deep [
		create-dir path
		return path
	]

	; The components that do not exist yet, outermost first.
	parts: make block! 4
	current: copy path
	while [all [not tail? current not exists? current]] [
		remove back tail current
		either pos: find/last current #"/" [
			insert parts copy next pos
			clear next pos
		][
			insert parts copy current
			clear current
		]
	]

	created: make block! length? parts
	foreach part parts [
		current: either tail? current [copy part] [
			append either #"/" = pick back tail current 1 [copy current] [
				append copy current #"/"
			] part
		]
		append current #"/"
		if error? set/any 'result try [make-dir current] [
			foreach dir reverse created [try [delete dir]]
			do make error! [type: 'access id: 'cannot-open arg1: current]
		]
		append created current
	]
	current
]

path-thru: func [
	"Returns the local disk cache path of a remote file"
	url [url!] "Remote file address"
	/local digest folder
][
	unless system/options/thru-cache [
		; Kept only once the folder is there, so that a later call tries again.
		folder: append copy system/options/cache %cache/
		make-dir/deep folder
		system/options/thru-cache: folder
	]
	; The MD5 digest of the URL as 32 upper-case hexadecimal digits.
	digest: form checksum form url 'MD5
	digest: copy/part skip digest 2 32
	folder: append copy system/options/thru-cache copy/part digest 2
	append folder #"/"
	unless exists? folder [make-dir folder]
	append folder digest
]

exists-thru?: func [
	"Returns true if the remote file is present in the local disk cache"
	url [url! file!] "Remote file address"
][
	exists? either file? url [url] [path-thru url]
]

read-thru: func [
	"Reads a remote file through local disk cache"
	url [url!]
	/update "Force a cache update"
	/binary "Use binary mode"
	/local path data
][
	; A cache that cannot be made is passed over, as a failed write to it is.
	path: attempt [path-thru url]
	either all [path not update exists? path] [
		data: either binary [read/binary path] [read path]
	][
		data: either binary [read/binary url] [read url]
		if path [try [write/binary path data]]
	]
	data
]

load-thru: func [
	"Loads a remote file through local disk cache"
	url [url!]
	/update "Force a cache update"
	/as "Specify the type of data; use NONE to load as code"
		type [word! none!] "E.g. bmp, gif, jpeg, png"
	/local path source value
][
	; A cache that cannot be made is passed over, as a failed write to it is.
	path: attempt [path-thru url]
	source: either all [path not update exists? path] [path] [url]
	value: either as [load/as source type] [load source]
	if all [path url? source] [
		try [either as [save/as path :value type] [save path :value]]
	]
	:value
]

do-thru: func [
	"Evaluates a remote Zep script through local disk cache"
	url [url!]
	/update "Force a cache update"
	/local code
][
	set/any 'code either update [load-thru/update url] [load-thru url]
	; A script's header describes it: what runs is the code after it.
	if all [
		block? :code
		word? first code
		"Zep" == form first code
		block? pick code 2
	][
		code: skip code 2
	]
	do :code
]

flip-exe-flag: func [
	"Flip the sub-system for the zep.exe between console and GUI modes (Windows only)"
	path [file!] "Path to the zep.exe"
	/local file buffer header pe field
][
	file: either dir? path [append copy path %zep.exe] [path]
	buffer: read/binary file

	; Only a Windows executable is changed: "MZ", and at the offset its DOS
	; header names, the "PE" signature that is also the first "PE" of the
	; file, with the subsystem field inside the file.
	header: if 64 <= length? buffer [
		(pick buffer 61) + (256 * pick buffer 62)
			+ (65536 * pick buffer 63) + (16777216 * pick buffer 64)
	]
	unless all [
		header
		#{4D5A} = copy/part buffer 2
		pe: find/case buffer #{5045}
		header = ((index? pe) - 1)
		#{50450000} = copy/part pe 4
		; The low byte of the subsystem field, 90 bytes after "PE".
		not tail? field: skip pe 92
	][
		do make error! [type: 'script id: 'invalid-data arg1: file]
	]
	poke field 1 either 2 = pick field 1 [3] [2]
	write/binary file buffer
]

collect: func [
	"Collect in a new block all the values passed to KEEP function from the body block"
	body [block!] "Block to evaluate"
	/into "Insert into a buffer instead (returns position after insert)"
		collected [series!] "The buffer series (modified)"
	/local keep run
][
	keep: func [v /only] [
		either only [append/only collected :v] [append collected :v]
		:v
	]
	unless into [collected: make block! 16]
	; Every KEEP and COLLECTED of the body, in nested blocks, parens and
	; paths too, is bound to a context of just these two words, which
	; hold this call's function and buffer.
	run: func [keep collected] [do bind body 'keep]
	run :keep collected
	either into [collected] [head collected]
]

extract: func [
	"Extracts a value from a series at regular intervals"
	series [series!]
	width [integer!] "Size of each entry (the skip)"
	/index "Extract from an offset position"
		pos [integer!] "The position"
	/into "Provide an output series instead of creating a new one"
		output [series!] "Output series"
][
	width: max 1 width
	if index [series: at series pos]
	unless into [
		; A vector made from a count holds that many zeros: start from an
		; empty copy, which keeps its element type.
		output: either vector? series [copy/part series 0] [
			make type? series to integer! (length? series) / width
		]
	]
	while [not tail? series] [
		append/only output pick series 1
		series: skip series width
	]
	output
]

split: func [
	"Break a string series into pieces using the provided delimiters"
	series [any-string!]
	dlm [string! char! bitset!]
	/local result size pos
][
	size: either string? dlm [length? dlm] [1]
	if size = 0 [do make error! [type: 'script id: 'invalid-arg arg1: dlm]]
	result: make block! 8
	forever [
		if tail? series [
			append result copy ""
			break
		]
		unless pos: find series dlm [
			append result copy series
			break
		]
		append result copy/part series pos
		series: skip pos size
	]
	result
]

extract-boot-args: func [
	"Process command-line arguments and store values in system/options (internal usage)"
	/local line args blanks split? start pos second from till char
][
	unless line: system/script/args [exit]
	args: make block! 4
	blanks: make bitset! " ^-"

	split?: true
	start: pos: line
	second: none
	; The pass at the tail keeps the last argument like the others.
	while [start] [
		case [
			#"^"" = pick pos 1 [
				split?: not split?
				pos: next pos
			]
			any [tail? pos all [split? find blanks pick pos 1]] [
				; The argument between start and pos, less its surrounding quotes.
				if (index? start) < index? pos [
					from: start
					till: pos
					if #"^"" = pick from 1 [from: next from]
					if all [(index? from) < (index? till) #"^"" = pick back till 1] [till: back till]
					append args copy/part from till
				]
				either tail? pos [start: none] [
					while [all [char: pick pos 1 find blanks char]] [pos: next pos]
					; The arguments start after the program's name: blanks
					; before the name do not mark them.
					if all [not second  not empty? args] [second: pos]
					start: pos
				]
			]
			; Nothing to do until the next quote (or blank while splitting).
			true [
				pos: any [
					find next pos either split? [make bitset! {" ^-}] [#"^""]
					tail pos
				]
			]
		]
	]
	unless second [second: pos]

	system/options/boot: take args
	system/options/args: args
	remove/part line second
	system/options/args
]
