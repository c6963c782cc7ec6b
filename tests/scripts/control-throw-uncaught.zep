Zep [
	Title: "A throw that no catch receives is an error that try catches"
]
; via-stdin
; Run as standard input: a script file runs inside do-file's catch of the
; name console, where an unnamed throw stops instead.
expect-error 'throw 'throw [throw 1]
