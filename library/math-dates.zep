Zep [
	Title: "Math, dates and timing"
	Purpose: {
		Radian trigonometry and square root over the natives, time-zone
		conversion of dates, REJOIN, SUM, AVERAGE, LAST?, and timing with
		DT and CLOCK.
	}
]

cos: func [
	"Returns the trigonometric cosine"
	angle [float!] "Angle in radians"
][
	cosine/radians angle
]

sin: func [
	"Returns the trigonometric sine"
	angle [float!] "Angle in radians"
][
	sine/radians angle
]

tan: func [
	"Returns the trigonometric tangent"
	angle [float!] "Angle in radians"
][
	tangent/radians angle
]

acos: func [
	"Returns the trigonometric arccosine in radians in range [0,pi]"
	cosine [float!] "in range [-1,1]"
][
	arccosine/radians cosine
]

asin: func [
	"Returns the trigonometric arcsine in radians in range [-pi/2,pi/2])"
	sine [float!] "in range [-1,1]"
][
	arcsine/radians sine
]

atan: func [
	"Returns the trigonometric arctangent in radians in range [-pi/2,+pi/2]"
	tangent [float!] "in range [-inf,+inf]"
][
	arctangent/radians tangent
]

atan2: func [
	"Returns the smallest angle between the vectors (1,0) and (x,y) in range (-pi,pi]"
	y [float! integer!]
	x [float! integer!]
][
	arctangent2/radians y x
]

sqrt: func [
	"Returns the square root of a number"
	number [float! integer! percent!]
][
	square-root number
]

to-UTC-date: func [
	"Returns the date with UTC zone"
	date [date!]
][
	date/timezone: 0
	date
]

to-local-date: func [
	"Returns the date with local zone"
	date [date!]
][
	date/timezone: now/zone
	date
]

rejoin: func [
	"Reduces and joins a block of values."
	block [block!] "Values to reduce and join"
	/local result
][
	if tail? block: reduce block [return block]
	result: pick block 1
	result: either series? :result [copy :result] [form :result]
	append result next block
]

sum: func [
	"Returns the sum of all values in a block"
	values [block! vector! paren! hash!]
	/local result value
][
	result: either tail? values [0] [make type? pick values 1 0]
	foreach value values [result: result + value]
	result
]

average: func [
	"Returns the average of all values in a block"
	block [block! vector! paren! hash!]
][
	if tail? block [return none]
	divide sum block length? block
]

last?: single?: func [
	"Returns TRUE if the series length is 1"
	series [series!]
][
	1 = length? series
]

dt: time-it: func [
	"Returns the time required to evaluate a block"
	body [block!]
	/local start
][
	start: now/precise/utc
	do body
	difference now/precise/utc start
]

clock: func [
	"Display execution time of code, returning result of it's evaluation"
	code [block!]
	/times "Repeat N times (default: once); displayed time is per iteration"
		n [integer! float!]
	/local count label elapsed per unit text pos digits result
][
	count: max 1 to integer! any [n 1]
	label: mold/flat code
	if 70 < length? label [clear skip label 70]
	elapsed: dt [loop count [set/any 'result do code]]

	; Milliseconds per iteration.
	per: 1000.0 * (to float! elapsed) / count
	unit: either per < 1 [per: per * 1000.0 "μs^-"] ["ms^-"]

	; Three significant digits, but never cut the whole part of the number.
	text: form per
	pos: text
	digits: 0
	while [all [not tail? pos digits < 3]] [
		if #"." <> pick pos 1 [digits: digits + 1]
		pos: next pos
	]
	clear any [find pos #"." pos]
	print [text unit label]
	:result
]
