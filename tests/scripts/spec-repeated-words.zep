Zep [
	Title: "A repeated word of a function spec names the first word's repeat"
]

; The error names the repeat of the first word that has one (in any letter
; case, refinements counted), in specs short and longer than 64 words.
named: func [spec /local e] [
	e: try [func spec []]
	expect true [error? e]
	expect 'dup-vars [e/id]
	e/arg1
]
expect 'x [named [x y y x]]
expect 'Y [named [x y Y z]]
expect /Z [named [x /y z /Z]]
expect 'A [named [a b /local c A]]
expect none [attempt [func [a /b c /local d] [] none]]
long: copy []
repeat i 70 [append long to word! rejoin ["w" i]]
expect 'w2 [named head append copy long [w70 w2]]
expect 'W1 [named head append copy long [W1]]
