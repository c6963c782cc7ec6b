Zep [
	Title: "Library behaviour found wrong in review: date order across zones, rename onto an existing file"
]
; in-temp-dir

; Dates in different zones are compared as instants: the same moment is
; equal whatever local day each value shows, and order follows time.
foreach [expected code] reduce [
	true  [1-Jan-2024/0:00+1:00 = 31-Dec-2023/23:00]
	true  [2-Jan-2024/1:00+2:00 = 1-Jan-2024/23:00]
	true  [31-Dec-2023/19:00-5:00 = 1-Jan-2024/0:00]
	false [1-Jan-2024/0:00+1:00 = 31-Dec-2023/23:00:01]
	true  [1-Jan-2024/0:30+1:00 < 31-Dec-2023/23:45]
	false [31-Dec-2023/23:45 < 1-Jan-2024/0:30+1:00]
	true  [31-Dec-2023/23:45 > 1-Jan-2024/0:30+1:00]
	true  [1-Jan-2024/10:00+2:00 = 1-Jan-2024/8:00]
	true  [1-Jan-2024 < 2-Jan-2024]
	true  [1-Jan-2024/23:00 < 2-Jan-2024]
	true  [31-Dec-2023 < 1-Jan-2024/0:00+1:00]
	false [1-Jan-2024 = 1-Jan-2024/0:00+1:00]
	true  [1-Jan-2024/12:00 = 1-Jan-2024/12:00]
	; same? still asks for the identical value, zone and all.
	false [same? 1-Jan-2024/0:00+1:00 31-Dec-2023/23:00]
	true  [same? 1-Jan-2024/0:00+1:00 1-Jan-2024/0:00+1:00]
][
	expect expected code
]
; Whatever way two dates compare agrees with their difference.
foreach [a b] [
	1-Jan-2024/0:30+1:00 31-Dec-2023/23:45
	2-Jan-2024/1:00+14:00 1-Jan-2024/12:00
	1-Jan-2024/0:00-12:00 1-Jan-2024/11:59
][
	expect (difference a b) < 0:00 [a < b]
	expect (difference a b) > 0:00 [a > b]
]
expect [1-Jan-2024/0:30+1:00 31-Dec-2023/23:45 1-Jan-2024/1:00] [
	sort reduce [1-Jan-2024/1:00 31-Dec-2023/23:45 1-Jan-2024/0:30+1:00]
]
expect 31-Dec-2023/23:45 [max 1-Jan-2024/0:30+1:00 31-Dec-2023/23:45]
expect [31-Dec-2023/23:00] [find reduce [1 31-Dec-2023/23:00] 1-Jan-2024/0:00+1:00]

; rename never replaces what is already there: it answers false and both
; files keep their content (files and folders alike).
make-dir %review/
change-dir %review/
write %a.txt "first"
write %b.txt "second"
expect false [rename %a.txt %b.txt]
expect "first" [read %a.txt]
expect "second" [read %b.txt]
make-dir %sub/
expect false [rename %a.txt %sub]
expect false [rename %sub/ %a.txt]
expect true [exists? %sub/]
expect true [rename %a.txt %c.txt]
expect "first" [read %c.txt]
expect false [exists? %a.txt]
expect true [rename %sub/ %sub2/]
expect true [exists? %sub2/]
