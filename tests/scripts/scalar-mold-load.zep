Zep [
	Title: "Molded scalars load back: the text, and the value as far as the text holds it"
]

; Each row: a value and its molded text; loading the text gives a value
; that molds the same.
foreach [value text] reduce [
	1-Jan-2020/23:59:59.9999999            "2-Jan-2020/0:00:00"
	31-Dec-2020/23:59:59.9999999+5:30      "1-Jan-2021/0:00:00+05:30"
	28-Feb-2021/23:59:59.99999999-10:00    "1-Mar-2021/0:00:00-10:00"
	29-Feb-2020/23:59:59.5                 "29-Feb-2020/23:59:59.5"
	1-Jan-2020/10:59:59.9999999            "1-Jan-2020/11:00:00"
	23:59:59.9999999                       "24:00:00"
	-0:00:59.9999999                       "-0:01:00"
	1:00 / 7                               "0:08:34.2857"
	to percent! 1 / 3                      "33.33333333333333%"
	1% / 100000                            "0.00001%"
	$1 / 3                                 "$0.33333"
	-USD$0.00001                           "-USD$0.00001"
	0.1 + 0.2                              "0.30000000000000004"
	1e-7                                   "0.0000001"
	-2147483648x2147483647                 "-2147483648x2147483647"
	1.2.3.4.5.6.7.8.9.10.11.255            "1.2.3.4.5.6.7.8.9.10.11.255"
	#"^(1F)"                               {#"^^_"}
][
	expect text compose [mold (value)]
	expect text compose [mold load (text)]
	expect type? value compose [type? load (text)]
]
