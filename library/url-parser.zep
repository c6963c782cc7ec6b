Zep [
	Title: "URL parser and scheme registry"
	Purpose: {
		Splits a URL into its components with a parse grammar whose rules
		follow the generic URI syntax (an IP literal is anything between
		brackets; a URL must begin with a scheme), joins components back
		into a URL, and registers port schemes in system/schemes.
	}
]

url-parser: make object! [
	; Captures of the last parse.
	=scheme: =user-info: =host: =port: =path: =query: =fragment: none
	vars: [=scheme =user-info =host =port =path =query =fragment]

	alpha: make bitset! [#"a" - #"z" #"A" - #"Z"]
	digit: make bitset! "0123456789"
	alpha-num: union alpha digit
	hex-digit: union digit make bitset! [#"a" - #"f" #"A" - #"F"]
	gen-delims: make bitset! ":/?#[]@"
	sub-delims: make bitset! "!$&'()*+,;="
	reserved: [gen-delims | sub-delims]
	unreserved: compose [alpha | digit | (make bitset! "-._~")]
	pct-encoded: [#"%" 2 hex-digit]
	alpha-num+: func [more [string!]] [union alpha-num make bitset! more]
	scheme-char: alpha-num+ "+-."

	url-rules: [scheme-part hier-part opt query opt fragment]
	scheme-part: [copy =scheme [alpha any scheme-char] #":"]
	hier-part: [
		"//" authority path-abempty
		| path-absolute
		| path-rootless
		| path-empty
	]
	authority: [opt user-info host opt [#":" port]]
	user-info: [
		copy =user-info [any [unreserved | pct-encoded | sub-delims | #":"] #"@"]
		(take/last =user-info)
	]
	IP-literal: [copy =IP-literal [[#"[" | "%5B"] thru [#"]" | "%5D"]]]
	host: [
		IP-literal (=host: =IP-literal)
		| copy =host any [unreserved | pct-encoded | sub-delims]
	]
	port: [copy =port 1 5 digit]
	path-abempty: [copy =path any-segments | path-empty]
	path-absolute: [copy =path [#"/" opt [segment-nz any-segments]]]
	path-rootless: [copy =path [segment-nz any-segments]]
	path-empty: [none]
	any-segments: [any [#"/" segment]]
	segment: [any pchar]
	segment-nz: [some pchar]
	segment-nz-nc: [some [unreserved | pct-encoded | sub-delims | #"@"]]
	pchar: [unreserved | pct-encoded | sub-delims | #":" | #"@"]
	query: [#"?" copy =query any [pchar | #"/" | #"?"]]
	fragment: [#"#" copy =fragment any [pchar | #"/" | #"?"]]

	parse-url: func [
		"Return object with URL components, or cause an error if not a valid URL"
		url [url! string!]
		/throw-error "Throw an error, instead of returning NONE."
		/local parts name
	][
		set vars none
		; A url! is matched in its written form, a string! as its own text.
		; A scheme that cannot be a word (hexadecimal like "ABh") fails too.
		unless all [
			parse either url? url [mold url] [url] url-rules
			word? name: try [to word! =scheme]
		][
			return either throw-error [make error! append copy "URL error: " url] [none]
		]
		; The path is split before its escapes are decoded, so that an
		; encoded "/" stays inside its part.
		parts: reduce [none none]
		if all [=path not tail? =path] [
			parts: split-path to file! =path
			poke parts 1 to file! dehex pick parts 1
			if pick parts 2 [poke parts 2 to file! dehex pick parts 2]
		]
		make object! [
			scheme: name
			user-info: if =user-info [dehex =user-info]
			host: if =host [dehex =host]
			port: if =port [to integer! =port]
			path: pick parts 1
			target: pick parts 2
			query: if =query [dehex =query]
			fragment: if =fragment [dehex =fragment]
			ref: url
		]
	]
]

decode-url: func [
	"Decode a URL into an object containing its constituent parts"
	url [url! string!]
][
	url-parser/parse-url url
]

encode-url: func [
	url-obj [object!] "What you'd get from decode-url"
	/local result
][
	result: make url! 60
	if url-obj/scheme [append append result url-obj/scheme #":"]
	if url-obj/host [
		append result "//"
		if url-obj/user-info [append append result url-obj/user-info #"@"]
		append result url-obj/host
		if url-obj/port [append append result #":" url-obj/port]
	]
	if all [url-obj/path url-obj/path <> %./] [append result url-obj/path]
	if url-obj/target [append result url-obj/target]
	if url-obj/query [append append result #"?" url-obj/query]
	if url-obj/fragment [append append result #"#" url-obj/fragment]
	result
]

unless block? system/schemes [system/schemes: make block! 8]

register-scheme: func [
	"Registers a new scheme"
	spec [object!] "Scheme definition"
	/native
		dispatch [handle!]
][
	if native [spec/actor: :dispatch]
	unless find/skip system/schemes spec/name 2 [
		reduce/into [spec/name spec] tail system/schemes
	]
]
