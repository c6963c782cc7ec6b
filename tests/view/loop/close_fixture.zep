Zep [
	Title: "Nested views closed one after the other, for the terminal test"
	Purpose: {Window A opens window B with a nested view on the key n;
	r closes A and opens D in its place; a closes the first window of the
	screen; c closes the top window; x prints a line. Each view prints when it returns, with the
	number of times it returned; a third view runs after both.}
]

returns: make map! []
returned: func [name][
	returns/:name: 1 + any [returns/:name 0]
	print [name "returned" returns/:name]
]
window: func [name][
	make face! [
		type: 'window text: name offset: 0x0 size: 20x2
		pane: reduce [make face! [type: 'text offset: 1x0 size: 18x1 text: join-text name]]
	]
]
join-text: func [name][rejoin ["window " name]]
system/view/awake: func [event /with face][
	if event/type = 'key [
		switch event/key [
			#"n" [view window "B" returned "B"]
			#"f" [view window "F" returned "F"]
			#"r" [unview view window "D" returned "D"]
			#"a" [unview/only first select get-current-screen 'pane]
			#"c" [unview]
			#"x" [print "still here"]
		]
	]
	none
]
view window "A"
returned "A"
view window "C"
returned "C"
; E opens F over itself; F closes E: F's loop goes on until F closes.
view window "E"
returned "E"
