Zep [
	Title: "Loading and saving"
	Purpose: {
		load, save and do-file: text, files, URLs and encoded data become
		values through the lexer or a codec of system/codecs, and values
		become text or encoded data again.
	}
]

context [
	; The first codec, in map order, that lists the suffix of the target;
	; none without a suffix or a match.
	codec-by-suffix: func [target /local ext key codec][
		if ext: suffix? target [
			foreach [key codec] body-of system/codecs [
				if find codec/suffixes ext [return codec]
			]
		]
		none
	]

	; The first codec whose MIME type stands in the response's Content-Type.
	codec-by-mime: func [headers [map!] /local type key codec mime][
		type: select headers 'Content-Type
		foreach [key codec] body-of system/codecs [
			foreach mime codec/mime-type [
				if find type mold mime [return codec]
			]
		]
		none
	]

	; The codec under the key given to /as; invalid-refine-arg without one.
	codec-by-key: func [key [word!] /local codec][
		unless codec: select system/codecs key [
			cause-error 'script 'invalid-refine-arg [/as key]
		]
		codec
	]

	; The header text of save: one line per field that is neither none
	; nor false.
	header-text: func [header [block! object!] /local text key value][
		if object? header [header: body-of header]
		text: copy "Zep [^/"
		foreach [key value] header [
			unless any [none? :value false = :value] [
				repend text [#"^-" mold key #" " mold :value #"^/"]
			]
		]
		append text "]^/^/"
	]

	set 'load func [
		{Returns a value or block of values by reading and evaluating a source}
		source [file! url! string! binary!]
		/header "TBD"
		/all {Load all values, returns a block. TBD: Don't evaluate Zep header}
		/trap {Load all values, returns [[values] position error]}
		/next {Load the next value only, updates source series word}
			position [word!] "Word updated with new series position"
		/part "Limit to a length or position"
			length [integer! string!]
		/into {Put results in out block, instead of creating a new block}
			out [block!] "Target block for results"
		/as {Specify the type of data; use NONE to load as code}
			type [word! none!] "E.g. bmp, gif, jpeg, png, tiff, zepbin, json, csv"
		/local codec result info error pos
	][
		if system/words/all [as word? type] [
			codec: codec-by-key type
			if url? source [source: read/binary source]
			return codec/decode source
		]
		if part [
			if any [
				length = 0
				system/words/all [string? length (index? length) = index? source]
			][
				return make block! 0
			]
		]
		unless into [out: make block! 10]
		switch type?/word source [
			file! [
				if codec: codec-by-suffix source [return codec/decode source]
				if #"/" = last source [return read source]
				source: read/binary source
			]
			url! [
				info: read/info/binary source
				if info/1 <> 200 [return none]
				if codec: codec-by-mime info/2 [return codec/decode info/3]
				source: info/3
			]
		]
		if :system/lexer/pre-load [
			do [system/lexer/pre-load source either part [length] [none]]
		]
		result: case [
			part [
				if string? length [length: (index? length) - index? source]
				transcode/part source length
			]
			into [transcode/into source out]
			trap [
				system/lexer/err-pos: none
				set/any 'error try [
					transcode/into/trace source out :system/lexer/trapper
				]
				unless error? :error [error: none]
				pos: system/lexer/err-pos
				if system/words/all [error pos empty? out] [
					; The values before the error, loaded again on their own.
					attempt [transcode/into copy/part source pos - index? source out]
				]
				return reduce [out either pos [at source pos] [none] :error]
			]
			next [
				result: transcode/next source
				set position second result
				return either all [reduce [first result]] [first result]
			]
			true [transcode source]
		]
		either system/words/all [not all block? :result 1 = length? result] [
			first result
		][
			:result
		]
	]

	set 'save func [
		{Saves a value, block, or other data to a file, URL, binary, or string}
		where [file! url! string! binary! none!] "Where to save"
		value [any-type!] "Value(s) to save"
		/header {Provide a Zep header block (or output non-code datatypes)}
			header-data [block! object!]
		/all "TBD: Save in serialized format"
		/length "Save the length of the script content in the header"
		/as {Specify the format of data; use NONE to save as plain text}
			format [word! none!] "E.g. bmp, gif, jpeg, png, tiff, zepbin, json, csv"
		/local dst codec data matched pos ext key
	][
		dst: if any [file? where url? where] [where]
		either system/words/all [as word? format] [
			codec: codec-by-key format
			data: codec/encode :value dst
			if system/words/all [dst same? :data dst] [exit]
		][
			if length [
				header: true
				unless header-data [header-data: make block! 0]
			]
			if system/words/all [header object? header-data] [
				header-data: body-of header-data
			]
			matched: false
			if dst [
				if ext: suffix? where [
					foreach [key codec] body-of system/codecs [
						if find codec/suffixes ext [
							matched: true
							data: codec/encode :value dst
							if same? :data dst [exit]
						]
					]
				]
			]
			unless matched [
				data: either block? :value [
					either all [append mold/all/only value #"^/"] [mold/only value]
				][
					either all [append mold/all :value #"^/"] [mold :value]
				]
				unless binary? data [data: to binary! data]
				if length [
					either pos: find header-data 'length [
						change/part next pos system/words/length? data 1
					][
						append header-data reduce [to set-word! 'length system/words/length? data]
					]
				]
				if header-data [insert data to binary! header-text header-data]
			]
		]
		case [
			dst [write where data]
			none? where [data]
			string? where [append where to string! data]
			true [append where data]
		]
	]

	set 'do-file func [
		"Internal Use Only"
		file [file! url!]
		callback [function! none!]
		do-args
		/local saved-path text at-header code header script list done result currency
	][
		saved-path: system/options/path
		text: read file
		; A folder reads as its listing: there is no script to run.
		unless string? text [cause-error 'access 'cannot-open reduce [file]]
		unless at-header: find-script-header text [
			cause-error 'syntax 'no-header reduce [file]
		]
		code: load/all at-header
		if 'Zep/System = pick code 1 [cause-error 'internal 'zep-system []]
		header: if all [word? pick code 1 block? pick code 2] [pick code 2]
		script: make system/script [
			header: none
			parent: system/script
			path: none
			args: :do-args
		]
		; The script's folder is current from here on, while its directives
		; are expanded too, so that includes are relative to it.
		if file? file [
			; The folder: the cleaned path up to its last "/" (the file read
			; above is no directory).
			script/path: head clear next find/last clean-path file #"/"
			change-dir copy script/path
			append system/state/source-files file
		]
		done: false
		set/any 'result try/all/keep [
			code: expand-directives next code
			if block? pick code 1 [
				script/header: construct/with pick code 1 system/standard/header
			]
			if all [header list: select header 'currencies] [
				foreach currency list [append system/locale/currencies/list currency]
			]
			if header [code: next code]
			if function? :callback [code: compose [do/trace (reduce [code]) :callback]]
			system/script: script
			set/any 'result catch/name code 'console
			done: true
			:result
		]
		if all [done 'halt-request = :result] [print "(halted)" unset 'result]
		if file? file [
			change-dir saved-path
			take/last system/state/source-files
		]
		system/script: script/parent
		if all [not done error? :result] [do :result]
		:result
	]
]
