Zep [
	Title: "CSV codec"
	Purpose: {
		Reads delimiter-separated text into blocks of lines, records (maps
		keyed by column name) or columns (a map of blocks), and writes such
		data back as text; registers the codec in system/codecs. Splitting
		the text into lines of strings is a routine.
	}
]

context [
	ignore-empty?: false	; a line whose last value is empty loses it
	strict?: true			; every line (or column) must have the same length
	quote-char: #"^""
	double-quote: {""}
	quotable-chars: charset { "^/,}
	parsed?: none
	non-aligned: "Data are not aligned"
	reader: :load-csv*
	line: make string! 200	; the line to-csv-line builds

	to-csv-line: func [
		"Join the values as one line of text with the delimiter between them"
		data [block!]
		delimiter [char! string!]
		/local first? value
	][
		clear line
		first?: true
		foreach value data [
			unless first? [append line delimiter]
			first?: false
			append line escape-value :value delimiter
		]
		; A line of one empty value is written quoted: bare, it is a blank
		; line, which other readers skip, losing the row.
		if all [1 = length? data empty? line] [append append line quote-char quote-char]
		append line #"^/"
	]

	escape-value: func [
		"Form the value, quoted when it holds a quote, a delimiter, a space or a line end"
		value [any-type!]
		delimiter [char! string!]
		/local length
	][
		value: form :value
		length: length? value
		replace/all value quote-char double-quote
		if any [length <> length? value find value quotable-chars][
			insert value quote-char
			append value quote-char
		]
		value
	]

	next-column-name: func [
		"The spreadsheet column name after this one (A, B, ... Z, AA, AB, ...)"
		name [char! string!]
		/local pos
	][
		name: copy form name
		pos: tail name
		while [not head? pos][
			pos: back pos
			either pos/1 = #"Z" [
				change pos #"A"
				if head? pos [insert name #"A" break]
			][
				change pos to char! 1 + to integer! pos/1
				break
			]
		]
		name
	]

	make-header: func [
		"Column names from A, as many as the length (at least one)"
		length [integer!]
		/local names
	][
		names: reduce [copy "A"]
		loop length - 1 [append names next-column-name last names]
		names
	]

	get-columns: func [
		"The keys of every record, each once, in order of first occurrence"
		data [block!]
		/local columns record key
	][
		columns: copy words-of first data
		foreach record next data [
			foreach key words-of record [
				unless find columns key [append columns key]
			]
		]
		columns
	]

	encode-map: func [
		"Text of a map of columns"
		data [map! object!]
		delimiter [char! string!]
		/local output keys rows values key index
	][
		output: make string! 1000
		keys: words-of data
		if empty? keys [return output]
		rows: length? select/case data first keys
		if strict? [
			foreach key keys [
				if rows <> length? select/case data key [return make error! non-aligned]
			]
		]
		append output to-csv-line keys delimiter
		repeat index rows [
			values: make block! length? keys
			foreach key keys [append/only values pick select/case data key index]
			append output to-csv-line values delimiter
		]
		output
	]

	encode-maps: func [
		"Text of a block of records, with a header line of their keys"
		data [block!]
		delimiter [char! string!]
		/local output columns values value record key
	][
		output: make string! 1000
		columns: get-columns data
		append output to-csv-line columns delimiter
		foreach record data [
			values: make block! length? columns
			foreach key columns [
				value: select/case record key
				append/only values either :value [:value][""]
			]
			append output to-csv-line values delimiter
		]
		output
	]

	encode-flat: func [
		"Text of a flat block, size values a line"
		data [block!]
		delimiter [char! string!]
		size [integer!]
		/local output
	][
		if size < 1 [cause-error 'script 'invalid-arg [size]]
		if 0 <> ((length? data) // size) [return make error! non-aligned]
		output: make string! 1000
		while [not tail? data][
			append output to-csv-line copy/part data size delimiter
			data: skip data size
		]
		output
	]

	encode-blocks: func [
		"Text of a block of lines, which must all have the same length"
		data [block!]
		delimiter [char! string!]
		/local output length values
	][
		output: make string! 1000
		length: length? first data
		foreach values data [
			if length <> length? values [return make error! non-aligned]
			append output to-csv-line values delimiter
		]
		output
	]

	set 'load-csv func [
		"Converts CSV text to a block of rows, where each row is a block of fields"
		data [string!] "Text CSV data to load"
		/with delimiter [char! string!] "Delimiter to use (default is comma)"
		/header "Treat first line as header; implies /as-columns if /as-records is not used"
		/as-columns "Returns named columns; default names if /header is not used"
		/as-records "Returns records instead of rows"
		/flat "Returns a flat block; you need to know the number of fields"
		/trim "Ignore spaces between quotes and delimiter"
		/quote qt-char [char!] "Use different character for quotes than double quote (^")"
		/local lines names longest result column spec values first-name second-name index n
	][
		foreach [first-name second-name] [
			as-columns as-records flat as-columns flat as-records flat header
		][
			if all [get first-name get second-name][
				return make error! rejoin [
					"Cannot use /" first-name " and /" second-name " refinements together"
				]
			]
		]
		if all [header not as-records][as-columns: true]
		quote-char: any [qt-char #"^""]
		lines: reader data any [delimiter #","] quote-char true = trim true = header
			true = ignore-empty? true = strict?
		if none? lines [return make error! non-aligned]
		if false = lines [do make error! "CSV data are too small to use /HEADER refinement"]
		if integer? lines [return make error! rejoin ["Invalid CSV data at line " lines]]
		names: either header [take lines][make-header 1]
		longest: 0
		foreach values lines [longest: max longest length? values]
		case [
			as-records [
				while [longest > length? names][append names next-column-name last names]
				repeat index length? lines [
					values: pick lines index
					spec: make block! 2 * length? values
					repeat n length? values [
						append spec pick names n
						append/only spec pick values n
					]
					poke lines index make map! spec
				]
				lines
			]
			flat [
				result: make block! longest * length? lines
				foreach values lines [append result values]
				result
			]
			as-columns [
				if longest > length? names [names: make-header longest]
				result: make map! 2 * length? names
				repeat n length? names [
					column: make block! length? lines
					foreach values lines [append/only column pick values n]
					put result pick names n column
				]
				result
			]
			true [lines]
		]
	]

	set 'to-csv func [
		"Make CSV data from input value"
		data [block! map! object!] "Block of lines, block of records, or a map of columns"
		/with "Delimiter to use (default is comma)" delimiter [char! string!]
		/skip "Treat the block as lines of a fixed size" size [integer!]
		/quote "Use a quote character other than the double quote" qt-char [char!]
		/local first-type same? value
	][
		delimiter: any [delimiter #","]
		quote-char: any [qt-char #"^""]
		double-quote: rejoin [quote-char quote-char]
		; A bare CR is quoted too, so that reading it back keeps it.
		quotable-chars: charset rejoin [" ^/^M" quote-char delimiter]
		if any [map? data object? data][return encode-map data delimiter]
		if skip [return encode-flat data delimiter size]
		if empty? data [return make string! 0]
		unless any [block? first data map? first data object? first data][data: reduce [data]]
		first-type: type? first data
		same?: true
		foreach value data [unless first-type = type? :value [same?: false]]
		either all [same? any [map? first data object? first data]][
			encode-maps data delimiter
		][
			encode-blocks data delimiter
		]
	]
]
unset 'load-csv*

put system/codecs 'csv make object! [
	title: "CSV codec"
	name: 'CSV
	mime-type: [text/csv]
	suffixes: [%.csv]
	encode: func [data [any-type!] where [file! url! none!]][to-csv :data]
	decode: func [text [string! binary! file!]][
		if file? text [text: read text]
		if binary? text [text: to string! text]
		load-csv text
	]
]
