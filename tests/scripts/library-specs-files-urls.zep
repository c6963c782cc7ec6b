Zep [
	Title: "Specs of the math, date, file, path, URL and system handler functions"
]

; Each word's spec, less its /local words, as the library gives it.
spec-without-locals: func [value /local spec locals] [
	spec: copy spec-of :value
	if locals: find spec /local [clear locals]
	spec
]

foreach [word spec] [
	cos ["Returns the trigonometric cosine" angle [float!] "Angle in radians"]
	sin ["Returns the trigonometric sine" angle [float!] "Angle in radians"]
	tan ["Returns the trigonometric tangent" angle [float!] "Angle in radians"]
	acos ["Returns the trigonometric arccosine in radians in range [0,pi]" cosine [float!] "in range [-1,1]"]
	asin ["Returns the trigonometric arcsine in radians in range [-pi/2,pi/2])" sine [float!] "in range [-1,1]"]
	atan ["Returns the trigonometric arctangent in radians in range [-pi/2,+pi/2]" tangent [float!] "in range [-inf,+inf]"]
	atan2 ["Returns the smallest angle between the vectors (1,0) and (x,y) in range (-pi,pi]" y [float! integer!] x [float! integer!]]
	sqrt ["Returns the square root of a number" number [float! integer! percent!]]
	to-UTC-date ["Returns the date with UTC zone" date [date!]]
	to-local-date ["Returns the date with local zone" date [date!]]
	show-memory-stats [data [block!]]
	transcode-trace ["Shortcut function for transcoding while tracing all lexer events" src [binary! string!]]
	rejoin ["Reduces and joins a block of values." block [block!] "Values to reduce and join"]
	sum ["Returns the sum of all values in a block" values [block! vector! paren! hash!]]
	average ["Returns the average of all values in a block" block [block! vector! paren! hash!]]
	last? ["Returns TRUE if the series length is 1" series [series!]]
	single? ["Returns TRUE if the series length is 1" series [series!]]
	dt ["Returns the time required to evaluate a block" body [block!]]
	time-it ["Returns the time required to evaluate a block" body [block!]]
	clock [
		"Display execution time of code, returning result of it's evaluation"
		code [block!]
		/times "Repeat N times (default: once); displayed time is per iteration"
		n [integer! float!]
	]

	to-zep-file ["Converts a local system file path to a Zep file path" path [file! string!]]
	dir? ["Returns TRUE if the value looks like a directory spec" file [file! url!]]
	dirize ["Returns a copy of the path turned into a directory" path [file! string! url!]]
	clean-path [
		[no-trace]
		"Cleans-up '.' and '..' in path; returns the cleaned path"
		file [file! url! string!]
		/only "Do not prepend current directory"
		/dir "Add a trailing / if missing"
	]
	split-path [
		[no-trace]
		"Splits a file or URL path. Returns a block containing path and target"
		target [file! url!]
	]
	normalize-dir ["Returns an absolute directory spec" dir [file! word! path!]]
	what-dir ["Returns the active directory path"]
	change-dir [
		"Changes the active directory path"
		dir [file! word! path!] "New active directory of relative path to the new one"
	]
	make-dir [
		"Creates the specified directory. No error if already exists"
		path [file!]
		/deep "Create subdirectories too"
	]
	path-thru ["Returns the local disk cache path of a remote file" url [url!] "Remote file address"]
	exists-thru? [
		"Returns true if the remote file is present in the local disk cache"
		url [url! file!] "Remote file address"
	]
	read-thru [
		"Reads a remote file through local disk cache"
		url [url!]
		/update "Force a cache update"
		/binary "Use binary mode"
	]
	load-thru [
		"Loads a remote file through local disk cache"
		url [url!]
		/update "Force a cache update"
		/as "Specify the type of data; use NONE to load as code"
		type [word! none!] "E.g. bmp, gif, jpeg, png"
	]
	do-thru [
		"Evaluates a remote Zep script through local disk cache"
		url [url!]
		/update "Force a cache update"
	]
	flip-exe-flag [
		"Flip the sub-system for the zep.exe between console and GUI modes (Windows only)"
		path [file!] "Path to the zep.exe"
	]
	collect [
		"Collect in a new block all the values passed to KEEP function from the body block"
		body [block!] "Block to evaluate"
		/into "Insert into a buffer instead (returns position after insert)"
		collected [series!] "The buffer series (modified)"
	]
	extract [
		"Extracts a value from a series at regular intervals"
		series [series!]
		width [integer!] "Size of each entry (the skip)"
		/index "Extract from an offset position"
		pos [integer!] "The position"
		/into "Provide an output series instead of creating a new one"
		output [series!] "Output series"
	]
	split [
		"Break a string series into pieces using the provided delimiters"
		series [any-string!]
		dlm [string! char! bitset!]
	]
	extract-boot-args [
		"Process command-line arguments and store values in system/options (internal usage)"
	]

	decode-url [
		"Decode a URL into an object containing its constituent parts"
		url [url! string!]
	]
	encode-url [url-obj [object!] "What you'd get from decode-url"]
	register-scheme [
		"Registers a new scheme"
		spec [object!] "Scheme definition"
		/native
		dispatch [handle!]
	]
][
	expect spec [spec-without-locals get word]
]

; Handlers and fields of system objects.
foreach [value spec] reduce [
	:url-parser/parse-url [
		"Return object with URL components, or cause an error if not a valid URL"
		url [url! string!]
		/throw-error "Throw an error, instead of returning NONE."
	]
	:system/state/callbacks/on-change* [word old new]
	:system/locale/currencies/on-change* [word old new]
	:system/locale/currencies/on-deep-change* [owner word target action new index part]
	:system/options/float/on-change* [word old new]
	:system/options/on-change* [word old new]
	:system/options/on-deep-change* [owner word target action new index part]
	:system/lexer/trapper [
		event [word!] input [string! binary!] type [datatype! word! none!] line [integer!] token
	]
	:system/lexer/tracer [
		event [word!] input [string! binary!] type [datatype! word! none!] line [integer!] token
	]
][
	expect spec [spec-without-locals :value]
]
expect true [function! = type? :url-parser/alpha-num+]

; The objects' fields in their order.
expect [
	=scheme =user-info =host =port =path =query =fragment vars alpha digit
	alpha-num hex-digit gen-delims sub-delims reserved unreserved pct-encoded
	alpha-num+ scheme-char url-rules scheme-part hier-part authority user-info
	IP-literal host port path-abempty path-absolute path-rootless path-empty
	any-segments segment segment-nz segment-nz-nc pchar query fragment parse-url
] [reflect url-parser 'words]
expect [
	boot home path script cache thru-cache args do-arg debug secure quiet
	binary-base decimal-digits money-digits module-paths file-types float
	on-change* on-deep-change*
] [reflect system/options 'words]
expect [pretty? full? on-change*] [reflect system/options/float 'words]
expect [pre-load err-pos exit-states trapper tracer] [reflect system/lexer 'words]
expect reduce [false 16 15 2 true false] [
	reduce [
		system/options/quiet system/options/binary-base system/options/decimal-digits
		system/options/money-digits system/options/float/pretty? system/options/float/full?
	]
]
; What the bootstrap hands the library is no global word afterwards.
expect false [value? 'float-switch]
expect false [value? 'boot-command-line]
