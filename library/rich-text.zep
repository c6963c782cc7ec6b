Zep [
	Title: "Rich-text dialect"
	Purpose: {
		rtd-layout turns a block of strings and style markers (b, <i>, /b,
		colours, fonts, backdrops, nested blocks, paths such as b/i/blue)
		into the plain text and the range block that a rich-text face shows:
		entries of a start x length pair and the style values, merged by
		range and ordered by start, longest first. The rich-text object also
		measures rich-text faces through the backend's text-box metrics.
	}
]

rich-text: context [
	rtd: context [
		stack: make block! 10		; open styles: start index, style
		color-stk: make block! 5	; open colours: start index, _, colour
		out: text: s-idx: s: pos: v: l: cur: pos1: none
		mark: make block! 5			; stack tails saved by path styles, latest first
		col: 0						; colours a path style opened
		cols: make block! 5			; those counts, latest first

		nested: [ahead block! into rtd]
		color: [
			set v tuple!
			| set v issue! (v: hex-to-rgb v) if (tuple? v)
			| set v word! if (tuple? attempt [get v]) (v: get v)
		]
		f-args: [
			ahead block! into [
				set v integer! set l string! (v: reduce [v l])
				| set v string! set l integer! (v: reduce [v l])
			]
			| set v [integer! | string!] (v: reduce [v])
		]
		style!: make typeset! [word! tag! tuple! path!]
		style: [
			ahead style! [
				['b | 'bold | <b>] (push 'b)
					[nested | rtd [/b | /bold | </b>]] (pop 'b)
				| ['i | 'italic | <i>] (push 'i)
					[nested | rtd [/i | /italic | </i>]] (pop 'i)
				| ['u | 'underline | <u>] (push 'u)
					[nested | rtd [/u | /underline | </u>]] (pop 'u)
				| ['s | 'strike | <s>] (push 's)
					[nested | rtd [/s | /strike | </s>]] (pop 's)
				| ['f | 'font | <font>] f-args (push head insert copy v 'f)
					[nested | rtd [/f | /font | </font>]] (pop 'f)
				| ['bg | <bg>] color (push reduce ['bg v])
					[nested | rtd [/bg | </bg>]] (pop 'bg)
				| color (push-color v) opt [nested (pop-color)]
				| ahead [path! block!] set cur path! if (
					parse cur [some [
						'b | 'i | 'u | 's
						| set v word! if (tuple? attempt [get v])
					]]
				) (
					insert/only mark tail stack
					col: 0
					foreach v cur [
						either find [b i u s] v [push v][
							push-color get v
							col: col + 1
						]
					]
					insert cols col
				) nested (pop-all take mark)
			]
		]
		rtd: [
			some [
				pos: style
				| set s [string! | char!] (append text s s-idx: tail-idx?)
			]
		]

		tail-idx?: func ["Index of the tail of the text"][index? tail text]

		push-color: func ["Opens a colour at the next styled run" c [tuple!]][
			append color-stk reduce [s-idx '_ c]
		]

		pop-color: func ["Closes the latest colour, also over an empty run" /local start][
			start: pick tail color-stk -3
			append out as-pair start tail-idx? - start
			new-line back tail out true
			append out last color-stk
			clear skip tail color-stk -3
		]

		close-colors: func ["Closes the colours still open, the first opened leading"
			/local start
		][
			while [not empty? color-stk][
				start: pick tail color-stk -3
				insert out reduce [as-pair start tail-idx? - start last color-stk]
				new-line out true
				clear skip tail color-stk -3
			]
		]

		push: func ["Opens a style at the next styled run" style [word! block!]][
			append stack s-idx
			append/only stack style
		]

		pop: func ["Closes the innermost style, which must be this one"
			style [word!]
			/local entry start
		][
			entry: last stack
			unless style = either block? :entry [first entry][:entry][
				cause-error 'script 'rtd-no-match [style]
			]
			start: pick tail stack -2
			if start < tail-idx? [
				append out as-pair start tail-idx? - start
				new-line back tail out true
				append out switch style [
					b [[bold]]
					i [[italic]]
					u [[underline]]
					s [[strike]]
					f [next entry]
					bg [reduce ['backdrop second entry]]
				]
			]
			clear skip tail stack -2
		]

		pop-all: func ["Closes the colours and styles of a path style together"
			mark [block!] "Where the stack stood before the path"
			/local first? size
		][
			loop take cols [pop-color]
			first?: true
			while [not tail? mark][
				size: length? out
				pop either block? last stack [first last stack][last stack]
				; The later styles' values join the first one's entry.
				if all [not first? (length? out) > size][remove at out size + 1]
				first?: false
			]
		]

		optimize: func ["Merges entries of the same range and orders them by start, longest first"
			/local entries entry firsts values
		][
			; An entry's later twins (same pair) join it in the order they
			; come; the pairs then being unique, ordering them is a sort.
			entries: make block! 16
			firsts: make map! 16
			cur: out
			while [not tail? cur][
				pos1: any [find next cur pair! tail cur]
				either entry: select firsts first cur [
					values: copy/part next cur pos1
					; Colours lead an entry; other values follow.
					either tuple? first values [insert next entry values][append entry values]
				][
					append/only entries entry: copy/part cur pos1
					put firsts first cur entry
				]
				cur: pos1
			]
			sort/compare entries func [a b][
				any [a/1/1 < b/1/1 all [a/1/1 = b/1/1 a/1/2 > b/1/2]]
			]
			; Each pair starts a line, and nothing else does (a tuple from
			; the head of a spec line would carry its mark).
			clear out
			foreach entry entries [
				new-line/all entry false
				append out new-line entry true
			]
			out
		]

		set 'rtd-layout func [
			"Returns a rich-text face from a RTD source code"
			spec [block!] "RTD source code"
			/only "Returns only [text data] facets"
			/with "Populate an existing face object"
				face [object!] "Face object to populate"
			return: [object! block!]
		][
			clear stack
			clear color-stk
			out: make block! 50
			text: make string! 100
			s-idx: 1
			; The rules' parens are not this body's own code: an error raised
			; in them is raised again here, so that it shows the user's call.
			if error? set/any 'v try [parse spec rtd][
				if v/id = 'rtd-no-match [cause-error 'script 'rtd-no-match [v/arg1]]
				do :v
			]
			unless v [cause-error 'script 'rtd-invalid-syntax [pos]]
			close-colors
			optimize
			case [
				only [reduce [text out]]
				with [
					face/text: text
					face/data: out
					face
				]
				true [
					face: make-face/spec 'rich-text reduce [text]
					face/data: out
					face
				]
			]
		]
	]

	line-height?: func [
		"Returns the height of the line holding a character of a rich-text face"
		face [object!]
		pos [integer!] "Index of the character"
		return: [float!]
	][
		system/view/platform/text-box-metrics face pos 2
	]

	line-count?: func [
		"Returns the number of lines of a rich-text face's text"
		face [object!]
		return: [integer!]
	][
		system/view/platform/text-box-metrics face 0 4
	]
]
