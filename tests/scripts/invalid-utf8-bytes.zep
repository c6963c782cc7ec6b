Zep [
	Title: "Invalid UTF-8 errors name the rejected bytes"
	Purpose: {
		Each conversion from bytes to text that meets invalid UTF-8 raises
		access invalid-utf8 whose argument is a binary! of the rejected
		sequence: from its lead byte, the length the lead asks for (one byte
		for a byte that cannot lead), cut at the end of the input.
	}
]

rejected: func [code [block!] /local result] [
	set/any 'result try code
	unless all [error? :result result/id = 'invalid-utf8] [
		assert-failed "rejected" code 'invalid-utf8 :result
	]
	result/arg1
]

foreach [code bytes] [
	[to string! #{41FF42}]            #{FF}
	[to string! #{4180}]              #{80}
	[to string! #{C328}]              #{C328}
	[to string! #{41E282}]            #{E282}
	[to string! #{E282284142}]        #{E28228}
	[to string! #{F4908080}]          #{F4908080}
	[to string! #{EDB080}]            #{EDB080}
	[to file! #{612FC3}]              #{C3}
	[to url! #{687474703A2F2FC328}]   #{C328}
	[to tag! #{F8}]                   #{F8}
	[to email! #{6140E2}]             #{E2}
] [
	expect bytes [rejected code]
]

; A script file that is not UTF-8 is refused with its first bad sequence.
file: %invalid-utf8-script.tmp
write file #{5A6570205B5D0A7072696E742022C3A9FF22}
expect #{FF} [rejected [do file]]
delete file
