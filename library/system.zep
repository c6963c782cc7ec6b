Zep [
	Title: "The system object"
	Purpose: {
		The system object with its fields in their fixed order. Fields whose
		content belongs to parts of the library not built yet hold none;
		the error catalogue (errors.zep) fills system/catalog/errors, and
		start-up stores the routines of system/state and of the zepbin
		codec once the objects exist.
	}
]

system: make object! [
	version: "0.6.6"

	; What the build was made from. Nothing here changes from one build of
	; the same source to the next, so that the payload stays the same.
	build: make object! [
		date: none
		git: make object! [
			branch: "master"
			tag: none
			ahead: none
			date: none
			commit: none
			message: none
		]
		config: make object! [
			config-name: 'Linux
			OS: 'Linux
			OS-version: none
			ABI: 'SysV
			link?: true
			debug?: false
			encap?: false
			build-prefix: none
			build-basename: "zep"
			build-suffix: none
			format: 'ELF
			type: 'exe
			target: 'x86-64
			cpu-version: none
			verbosity: 0
			sub-system: 'console
			runtime?: true
			use-natives?: false
			debug-safe?: false
			dev-mode?: false
			static-link?: false
			need-main?: true
			PIC?: false
			base-address: none
		]
	]
	words: none
	platform: 'Linux

	catalog: make object! [
		datatypes: none
		actions: none
		natives: none
		accessors: [
			date! [
				date year month day zone time hour minute second weekday
				yearday timezone week isoweek julian
			]
			email! [user host]
			event! [
				type face window offset key picked flags orientation away?
				down? mid-down? alt-down? aux-down? ctrl? shift?
			]
			image! [size argb rgb alpha]
			pair! [x y]
			point2D! [x y]
			point3D! [x y z]
			time! [hour minute second]
			money! [code amount]
		]
		errors: none
	]

	state: make object! [
		interpreted?: none	; a routine, stored once the object exists
		last-error: none
		stack-trace: 1
		source-files: []

		callbacks: make object! [
			lexer?: false
			parse?: false
			sort?: false
			change?: false
			deep?: false
			port?: false
			bits: 0

			; Keeps BITS in step with the flags: the field at position n is
			; bit n - 1.
			on-change*: func [word old new /local bit][
				if integer! <> type? :bits [set-quiet 'bits 0]
				bit: shift-left 1 (index? word) - 1
				set-quiet 'bits either :new [bits or bit][bits and complement bit]
			]
		]

		; The collector's routines, stored once the object exists.
		GC: make object! [
			active?: none
			series-cycles: none
			nodes-cycles: none
		]
	]

	modules: none
	codecs: make map! 8
	schemes: none
	ports: none

	locale: make object! [
		language: none
		language*: none
		locale: none
		locale*: none
		months: [
			"January" "February" "March" "April" "May" "June" "July"
			"August" "September" "October" "November" "December"
		]
		days: [
			"Monday" "Tuesday" "Wednesday" "Thursday" "Friday" "Saturday"
			"Sunday"
		]

		; The currency codes that money! accepts. The list only grows, by
		; appending new three-letter codes, which are stored upper-cased.
		currencies: make object! [
			list: [
				AED AFN ALL AMD ANG AOA ARS AUD AWG AZN BAM BBD BDT BTC BGN BHD
				BIF BMD BND BOB BRL BSD BTN BWP BYN BZD CAD CDF CHF CKD CLP CNY
				COP CRC CUC CUP CVE CZK DJF DKK DOP DZD EGP ERN ETB ETH EUR FJD
				FKP FOK GBP GEL GGP GHS GIP GMD GNF GTQ GYD HKD HNL HRK HTG HUF
				IDR ILS IMP INR IQD IRR ISK JEP JMD JOD JPY KES KGS KHR KID KMF
				KPW KRW KWD KYD KZT LAK LBP LKR LRD LSL LYD MAD MDL MGA MKD MMK
				MNT MOP MRU MUR MVR MWK MXN MYR MZN NAD NGN NIO NOK NPR NZD OMR
				PAB PEN PGK PHP PKR PLN PND PRB PYG QAR ZEP RON RSD RUB RWF SAR
				SBD SCR SDG SEK SGD SHP SLL SLS SOS SRD SSP STN SYP SZL THB TJS
				TMT TND TOP TRY TTD TVD TWD TZS UAH UGX USD UYU UZS VES VND VUV
				WST CFA XAF XCD XOF CFP XPF YER ZAR ZMW
			]

			on-change*: func [word old new][
				set-quiet word :old
				do make error! [type: 'script id: 'protected]
			]

			on-deep-change*: func [owner word target action new index part][
				if any [
					word <> 'list
					not find [append appended] action
					word! <> type? :new
					all [
						action = 'append
						any [find list new 255 < length? list]
					]
					3 <> length? form :new
				][
					do make error! [type: 'script id: 'protected]
				]
				if action = 'appended [
					set-slot-quiet
						back tail list
						to word! uppercase form pick back tail list 1
				]
			]
		]
	]

	; The options of the run. The handlers take every change for now; the
	; options whose changes reach the runtime bring their own.
	options: make object! [
		boot: none
		home: none
		path: none
		script: none
		cache: none
		thru-cache: none
		args: none
		do-arg: none
		debug: none
		secure: none
		quiet: false
		binary-base: 16
		decimal-digits: 15
		money-digits: 2
		module-paths: []
		file-types: none
		float: make object! [
			pretty?: true
			full?: false
			on-change*: func [word old new][]
		]
		on-change*: func [word old new][]
		on-deep-change*: func [owner word target action new index part][]
	]

	script: make object! [
		title: none
		header: none
		parent: none
		path: none
		args: none
	]

	standard: make object! [
		header: make object! [
			Title: Name: Type: Version: Date: File: Home: Author: Tabs: Needs:
			License: Note: History: Rights: Usage: Purpose: Comment:
			Language: Content: Owner: none
		]
		port: make object! [
			spec: scheme: actor: awake: state: data: extra: none
		]
		error: make object! [
			code: type: id: arg1: arg2: arg3: near: where: stack: files: none
		]
		file-info: make object! [
			name: size: date: type: none
		]
		url-parts: make object! [
			scheme: user-info: host: port: path: target: query: fragment: ref: none
		]
		scheme: make object! [
			name: title: info: actor: awake: none
		]
	]

	; The lexer's hooks.
	lexer: make object! [
		pre-load: none
		err-pos: none
		exit-states: none
		trapper: none
		tracer: none
	]

	console: none

	; The view engine's state; its parts come with the view engine.
	view: make object! [
		screens: none
		event-port: none
		metrics: make object! [
			screen-size: none
			dpi: none
			paddings: none
			margins: none
			def-heights: none
			fixed-heights: none
			misc: none
			colors: none
		]
		fonts: make object! [
			system: none
			fixed: none
			sans-serif: none
			serif: none
			size: none
		]
		platform: none
		VID: none
		handlers: none
		evt-names: none
		capture-events: none
		awake: none
		on-change*: func [word old new][]
		capturing?: false
		auto-sync?: true
		debug?: false
		silent?: false
		GPU?: false
	]

	; The reactivity engine's state; its functions come with the engine.
	reactivity: make object! [
		relations: []
		queue: []
		eat-events?: true
		debug?: false
		types!: none
		not-safe!: none
		add-relation: none
		identify-sources: none
		eval: none
		eval-reaction: none
		pending?: none
		check: none
	]

	tools: none
]

; The codecs, under their names in the order searches walk them. The image
; codecs' routines are stored once the objects exist; the five decode alike
; (the format is found from the data).
do func [/local key codec-name mime suffix-list] [foreach [key codec-name mime suffix-list] [
	png PNG image/png [%.png]
	jpeg JPEG image/jpeg [%.jpg %.jpeg %.jpe %.jfif]
	bmp BMP image/bmp [%.bmp]
	gif GIF image/gif [%.gif]
	tiff TIFF image/tiff [%.tif %.tiff]
][
	put system/codecs key make object! compose/deep [
		title: ""
		name: (to lit-word! codec-name)
		mime-type: [(mime)]
		suffixes: [(suffix-list)]
		encode: none
		decode: none
	]
]]

put system/codecs 'zepbin make object! [
	title: "Zepbin codec"
	name: 'Zepbin
	mime-type: []
	suffixes: [%.zepbin]
	compact?: true
	encode: func [data where][encode* :data compact?]
	encode*: none	; routines, stored once the object exists
	decode: none
]
