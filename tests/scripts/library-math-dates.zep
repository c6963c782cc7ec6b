Zep [
	Title: "Radian trigonometry, dates, rejoin, sum, average, last? and timing"
]

pi: 3.141592653589793

; The wrappers compute in radians and give float! values.
foreach [expected code] reduce [
	-1.0 [cos pi]
	0.0 [sin 0.0]
	1.0 [tan pi / 4]
	pi [acos -1.0]
	pi / 2 [asin 1.0]
	pi / 4 [atan 1.0]
	pi / 2 [atan2 1 0]
	pi [atan2 0.0 -1.0]
	2.0 [sqrt 4]
	1.5 [sqrt 2.25]
	0.5 [sqrt 25%]
][
	assert compose [(expected) - (do code) < 1e-15]
	expect float! compose [type? (code)]
]
; Only the listed types: cos of an integer and sqrt of a string are refused.
expect-error 'script 'expect-arg [cos 1]
expect-error 'script 'expect-arg [acos 1]
expect-error 'script 'expect-arg [sqrt "4"]

; Time zones: UTC keeps the moment and sets the zone to 0; local uses now/zone.
d: 12-Dec-2026/10:00:00+2:00
expect 12-Dec-2026/8:00:00 [to-UTC-date d]
u: to-UTC-date d
expect 0:00 [u/zone]
expect d [to-UTC-date d]
expect 12-Dec-2026/10:00:00+2:00 [d]
l: to-local-date d
expect now/zone [l/zone]
expect d [to-local-date d]

; rejoin: a series first value gives its type; anything else a string.
foreach [expected block] [
	%a/b [%a/ "b"]
	"1b2.5" [1 "b" 2.5]
	"abc" ["a" "b" "c"]
	[a 1 [b c]] [[a] 1 [b c]]
	"x" ['x]
	[] []
][
	expect expected compose/only [rejoin (block)]
]
b: [1 + 1 "x"]
expect "2x" [rejoin b]
expect [1 + 1 "x"] [b]
s: "a"
expect "ab" [rejoin [s "b"]]
expect "a" [s]

; sum and average.
foreach [expected code] reduce [
	0 [sum []]
	6 [sum [1 2 3]]
	3.5 [sum [1.5 2.0]]
	1:30 [sum [1:00 0:30]]
	$3.00 [sum [$1 $2]]
	6 [sum pick [(1 2 3)] 1]
	6 [sum make hash! [1 2 3]]
	none [average []]
	2 [average [1 2 3]]
	1.5 [average [1 2]]
	0.25 [average [0.5 0.0]]
][
	expect expected code
]
expect float! [type? sum [1.0 2.0]]
expect-error 'script 'expect-arg [sum "abc"]

; last? and single?: the length from the current position is 1.
foreach [expected code] reduce [
	true [last? [1]]
	true [single? "a"]
	true [last? next [1 2]]
	false [last? []]
	false [single? [1 2]]
][
	expect expected code
]

; dt gives the elapsed time of the body.
t: dt [wait 0.05]
expect time! [type? t]
assert [t >= 0:00:00.04]
assert [t < 0:00:05]
assert [0:00:01 > time-it []]

; clock returns the value of the last run, evaluating the code n times.
n: 0
expect 3 [clock/times [n: n + 1] 3]
expect 3 [n]
expect 4 [clock [n: n + 1]]
expect 5 [clock/times [n: n + 1] 0]
expect 6 [clock/times [n: n + 1] -2.5]
