Zep [
	Title: "dates that name one moment are one key"
	Purpose: {
		Dates compare equal when they name the same moment, whatever zone
		and local day they are written in, and a date without a time is its
		midnight. Map keys, hash! items and the set operations find them as
		equal, so their hashes must agree.
	}
]

; Each row: dates naming one moment.
moments: [
	[1-Jan-2024/0:00+1:00 31-Dec-2023/23:00 31-Dec-2023/18:00-5:00 1-Jan-2024/5:30+6:30]
	[1-Jan-2024 1-Jan-2024/0:00 1-Jan-2024/1:00+1:00 31-Dec-2023/23:00-1:00]
	[1-Mar-2000/0:00:00.1+1:00 29-Feb-2000/23:00:00.1 29-Feb-2000/12:00:00.1-11:00]
	[31-Dec-1999/23:59:59.5-0:15 1-Jan-2000/0:14:59.5]
]
foreach row moments [
	; Equal in either order, and neither before the other.
	foreach a row [foreach b row [expect true [all [a = b  b = a  a <= b  not a < b]]]]
	m: make map! []
	h: make hash! []
	foreach d row [
		put m d 1 + any [select m d 0]
		append h d
	]
	expect 1 [length? m]
	expect length? row [select m first row]
	expect 1 [length? unique row]
	foreach d row [
		expect length? row [m/:d]
		expect 1 [index? find h d]
		expect length? row [index? find/last h d]
	]
	; Later moments, a second away or a day away, stay other keys.
	foreach step [0:00:01 1] [
		other: first row
		other: other + step
		expect none [select m other]
		expect none [find h other]
	]
]

; A literal map keeps the first spelling of a repeated moment.
m: #[1-Jan-2024/0:00+1:00 a 31-Dec-2023/23:00 b]
expect 1 [length? m]
expect 'b [select m 31-Dec-2023/22:00-1:00]
expect 1-Jan-2024/0:00+1:00 [first keys-of m]
