Zep [
	Title: "An alert"
	Purpose: {Shows a message in a modal window; Enter on its OK closes it.}
]

alert ["Saved" 3 "files"]
print "alert returned"
