Zep [
	Title: "transcode-trace prints every lexer event and goes on past an error"
]

print mold transcode-trace "a 1 [b]"
print mold transcode-trace {x "a string longer than twelve"}
print mold transcode-trace "1 ) 2"
