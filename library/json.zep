Zep [
	Title: "JSON codec"
	Purpose: {
		Reads JSON text into values (objects as maps, arrays as blocks) and
		writes values as JSON text, compact or laid out on lines, and
		registers the codec in system/codecs. The reading and writing
		themselves are routines; this file gives them their interface.
	}
]

context [
	reader: :load-json*
	writer: :to-json*
	found: make block! 4	; the value read, or where the reading stopped

	set 'load-json func [
		"Convert a JSON string to Zep data"
		input [string!] "The JSON text"
		/local near
	][
		either reader input found [first found][
			near: skip input found/4
			make error! form reduce [
				"Invalid JSON string." "Line:" found/1 "Index:" found/2 "Column:" found/3
				"Near:" either tail? near ["<end of input>"][mold copy/part near 40]
			]
		]
	]

	set 'to-json func [
		"Convert Zep data to a JSON string"
		data [any-type!]
		/pretty indent [string!] "Lay the text out on lines, indenting each level by this"
		/ascii "Escape every character outside printable ASCII"
	][
		writer :data either pretty [indent][none] true = ascii
	]
]
unset 'load-json*
unset 'to-json*

put system/codecs 'json make object! [
	title: "JSON codec"
	name: 'JSON
	mime-type: [application/json]
	suffixes: [%.json]
	encode: func [data [any-type!] where [file! url! none!]][to-json :data]
	decode: func [text [string! binary! file!]][
		if file? text [text: read text]
		if binary? text [
			; Text that is not UTF-8 is not JSON: the error is the result.
			if error? text: try [to string! text] [return text]
		]
		load-json text
	]
]
