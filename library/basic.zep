Zep [
	Title: "Basic functions and conversions"
	Purpose: {
		The smallest library functions: value passing, error-absorbing
		evaluation, quitting, the emptiness test, the two printers,
		positional access, the reflection shorthands and the to- family.
	}
]

routine: func [
	"Defines a function with a given Zep spec and Zep/System body"
	spec [block!]
	body [block!]
][
	cause-error 'internal 'routines []
]

also: func [
	"Returns the first value, but also evaluates the second"
	value1 [any-type!]
	value2 [any-type!]
][
	:value1
]

attempt: func [
	"Tries to evaluate a block and returns result or NONE on error"
	code [block!]
	/safer "Capture all possible errors and exceptions"
	/local all result
][
	; RESULT stays none unless CODE finishes; with /safer every non-local
	; exit is caught as well as errors.
	all: safer
	either all [try/all [set/any 'result do code]] [try [set/any 'result do code]]
	get/any 'result
]

comment: func [
	"Consume but don't evaluate the next value"
	'value
][]

quit: func [
	"Stops evaluation and exits the program"
	/return status [integer!] "Return an exit status"
][
	; A configuration that cannot be saved never keeps the process alive.
	if system/console [attempt [_save-cfg]]
	quit-return either return [status] [0]
]

empty?: func [
	"Returns true if data is a series at its tail or an empty map"
	data [series! none! map!]
	return: [logic!]
][
	either data [zero? length? data] [true]
]

??: func [
	"Prints a word and the value it refers to (molded)"
	'value [word! path!]
][
	prin mold :value
	prin ": "
	print either all [word? :value not value? :value] ["unset!"] [mold get/any :value]
]

probe: func [
	"Returns a value after printing its molded form"
	value [any-type!]
][
	print mold get/any 'value
	get/any 'value
]

quote: func [
	"Return but don't evaluate the next value"
	:value
][
	:value
]

first: func ["Returns the first value in a series" s [series! tuple! pair! any-point! date! time!]] [pick s 1]
second: func ["Returns the second value in a series" s [series! tuple! pair! any-point! date! time!]] [pick s 2]
third: func ["Returns the third value in a series" s [series! tuple! date! point3D! time!]] [pick s 3]
fourth: func ["Returns the fourth value in a series" s [series! tuple! date!]] [pick s 4]
fifth: func ["Returns the fifth value in a series" s [series! tuple! date!]] [pick s 5]

last: func [
	"Returns the last value in a series"
	s [series! tuple!]
][
	pick s length? s
]

spec-of: func ["Returns the spec of a value that supports reflection" value] [reflect :value 'spec]
body-of: func ["Returns the body of a value that supports reflection" value] [reflect :value 'body]
words-of: func ["Returns the list of words of a value that supports reflection" value] [reflect :value 'words]
class-of: func ["Returns the class ID of an object" value] [reflect :value 'class]
values-of: func ["Returns the list of values of a value that supports reflection" value] [reflect :value 'values]
keys-of: func ["Returns the list of keys of a map" value [map!]] [reflect :value 'words]

; The conversion family: to-integer is func ["Convert to integer! value"
; value] [to integer! :value], and so on for each datatype, in this order.
do has [name] [
	foreach name [
		bitset binary block char email file float get-path get-word hash
		integer issue lit-path lit-word logic map none pair paren path percent
		refinement set-path set-word string tag time typeset tuple unset url
		word image date money ref point2D point3D
	][
		set to word! append copy "to-" name func
			reduce [append append copy "Convert to " name "! value" 'value]
			compose [to (to word! append form name "!") :value]
	]
]
