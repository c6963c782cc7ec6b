Zep [Title: "Library words: each exists with its spec"]

; Each entry: the word, then its spec (arguments, refinements, types and doc
; strings; locals are not part of it).
specs: [
	quit-return ["Stops evaluation and exits the program with a given status" status [integer!] "Process termination value to return"]
	set-quiet ["Set an object's field to a value without triggering eventual object's events" word [any-type!] value [any-type!] return: [any-type!]]
	set-slot-quiet ["Set a value in series without triggering eventual owner's events" series [any-type!] value [any-type!]]
	shift-right ["Shift bits to the right" data [integer!] bits [integer!]]
	shift-left ["Shift bits to the left" data [integer!] bits [integer!]]
	shift-logical ["Shift bits to the right (unsigned)" data [integer!] bits [integer!]]
	last-lf? ["Internal Use Only"]
	get-current-dir ["Returns the platform's current directory for the process"]
	set-current-dir ["Sets the platform's current process directory" path [file!]]
	create-dir ["Create the given directory" path [file!]]
	exists? ["Returns TRUE if the file exists" path [file!] return: [logic!]]
	os-info ["Returns detailed operating system version information"]
	as-color ["Combine R, G and B values into a tuple" r [integer!] g [integer!] b [integer!]]
	as-ipv4 ["Combine a, b, c and d values into a tuple" a [integer!] b [integer!] c [integer!] d [integer!]]
	as-rgba ["Combine R, G, B and A color components into a tuple" r [integer!] g [integer!] b [integer!] a [integer!]]
	count-chars ["Count UTF-8 encoded characters between two positions in a binary series" start [binary!] pos [binary!] return: [integer!]]
	stack-size? [return: [integer!]]
	pick-stack [idx [integer!]]
	frame-index? [return: [integer!]]
	collect-calls [blk [block!]]
	tracing? []
	read-clipboard ["Return the contents of the system clipboard" return: [any-type!] "false on failure, none if empty, otherwise: string!, block! of files!, or an image!"]
	write-clipboard ["Write content to the system clipboard" data [any-type!] "string!, block! of files!, an image! or none!" return: [logic!] "indicates success"]
	write-stdout ["Write data to STDOUT" data [any-type!]]

	routine ["Defines a function with a given Zep spec and Zep/System body" spec [block!] body [block!]]
	also ["Returns the first value, but also evaluates the second" value1 [any-type!] value2 [any-type!]]
	attempt ["Tries to evaluate a block and returns result or NONE on error" code [block!] /safer "Capture all possible errors and exceptions"]
	comment ["Consume but don't evaluate the next value" 'value]
	quit ["Stops evaluation and exits the program" /return status [integer!] "Return an exit status"]
	empty? ["Returns true if data is a series at its tail or an empty map" data [series! none! map!] return: [logic!]]
	?? ["Prints a word and the value it refers to (molded)" 'value [word! path!]]
	probe ["Returns a value after printing its molded form" value [any-type!]]
	quote ["Return but don't evaluate the next value" :value]
	first ["Returns the first value in a series" s [series! tuple! pair! any-point! date! time!]]
	second ["Returns the second value in a series" s [series! tuple! pair! any-point! date! time!]]
	third ["Returns the third value in a series" s [series! tuple! date! point3D! time!]]
	fourth ["Returns the fourth value in a series" s [series! tuple! date!]]
	fifth ["Returns the fifth value in a series" s [series! tuple! date!]]
	last ["Returns the last value in a series" s [series! tuple!]]
	spec-of ["Returns the spec of a value that supports reflection" value]
	body-of ["Returns the body of a value that supports reflection" value]
	words-of ["Returns the list of words of a value that supports reflection" value]
	class-of ["Returns the class ID of an object" value]
	values-of ["Returns the list of values of a value that supports reflection" value]

	context ["Makes a new object from an evaluated spec" spec [block!]]
	alter ["If a value is not found in a series, append it; otherwise, remove it. Returns true if added" series [series!] value]
	offset? ["Returns the offset between two series positions" series1 [series!] series2 [series!]]
	repend ["Appends a reduced value to a series and returns the series head" series [series!] value /only "Appends a block value as a block"]
	replace [
		"Replaces values in a series, in place"
		series [any-block! any-string! binary! vector!] "The series to be modified"
		pattern "Specific value or parse rule pattern to match"
		value "New value, replaces pattern in the series"
		/all "Replace all occurrences, not just the first"
		/deep "Replace pattern in all sub-lists as well"
		/case "Case-sensitive replacement"
	]
	math ["Evaluates expression using math precedence rules" datum [block! paren!] "Expression to evaluate" /safe "Returns NONE on error"]
	charset ["Shortcut for `make bitset!`" spec [block! integer! char! string! bitset! binary!]]
	parse-trace [
		"Wrapper for parse/trace using the default event processor"
		input [series!] rules [block!]
		/case "Uses case-sensitive comparison"
		/part "Limit to a length or position" limit [integer!]
		return: [logic! block!]
	]
	suffix? ["Returns the suffix (extension) of a filename or url, or NONE if there is no suffix" path [file! url! string! email!]]
	send [target [object! port! email!] "NB: only object! is currently supported" msg "Message to send" /no-wait "Do not block on sending"]
	scan [
		"Returns the guessed type of the first serialized value from the input"
		buffer [binary! string!] "Input UTF-8 buffer or string"
		/next "Returns both the type and the input after the value"
		/fast "Fast scanning, returns best guessed type"
		return: [datatype! none!] "Recognized or guessed type, or NONE on empty input"
	]
	cause-error ["Causes an immediate error throw, with the provided information" err-type [word!] err-id [word!] args [block! string!]]
	pad [
		"Pad a FORMed value on right side with spaces"
		str "Value to pad, FORM it if not a string"
		n [integer!] "Total size (in characters) of the new string"
		/left "Pad the string on left side"
		/with "Pad with char" c [char!]
		return: [string!] "Modified input string at head"
	]
	mod [
		"Compute a nonnegative remainder of A divided by B"
		a [number! money! char! pair! tuple! vector! time!]
		b [number! money! char! pair! tuple! vector! time!] "Must be nonzero"
		return: [number! money! char! pair! tuple! vector! time!]
	]
	modulo [
		"Wrapper for MOD that handles errors like REMAINDER. Negligible values (compared to A and B) are rounded to zero"
		a [number! money! char! pair! tuple! vector! time!]
		b [number! money! char! pair! tuple! vector! time!]
		return: [number! money! char! pair! tuple! vector! time!]
	]
	eval-set-path ["Internal Use Only" value1]
]

; The datatype and typeset tests share one spec each.
foreach word [
	bitset? binary? block? char? email? file? float? get-path? get-word? hash?
	integer? issue? lit-path? lit-word? logic? map? none? pair? paren? path?
	percent? refinement? set-path? set-word? string? tag? time? typeset? tuple?
	unset? url? word? image? date? money? ref? point2D? point3D? handle? error?
	action? native? datatype? function? object? op? routine? vector?
][
	append specs reduce [word ["Returns true if the value is this type" value [any-type!] return: [logic!]]]
]
foreach word [
	any-list any-block any-function any-object any-path any-string any-word
	series number immediate scalar all-word any-point planar
][
	append specs reduce [
		to word! append form word "?"
		reduce [append copy "Returns true if the value is any type of " form word 'value [any-type!] quote return: [logic!]]
	]
]
; The conversions, bound in this order.
foreach type [
	bitset binary block char email file float get-path get-word hash integer
	issue lit-path lit-word logic map none pair paren path percent refinement
	set-path set-word string tag time typeset tuple unset url word image date
	money ref point2D point3D
][
	append specs reduce [
		to word! append copy "to-" type
		reduce [append append copy "Convert to " type "! value" 'value]
	]
]
; 24 routines, 20 basic functions, 16 helpers, 62 type tests, 38 conversions.
expect 24 + 20 + 16 + 62 + 38 [(length? specs) / 2]

; A spec without its locals, as a block of plain values.
bare: func [spec [block!] /local at][
	spec: copy spec
	if at: find spec /local [clear at]
	spec
]
foreach [word spec] specs [
	expect true [value? word]
	expect spec compose [bare spec-of get (to lit-word! word)]
]

; The routines are routine! values; the system field routines too.
foreach word [quit-return set-quiet as-color integer? any-list? write-stdout] [
	expect routine! compose [type? get (to lit-word! word)]
]
foreach field [active? series-cycles nodes-cycles] [
	expect routine! compose [type? get in system/state/GC (to lit-word! field)]
]
expect routine! [type? :system/state/interpreted?]
