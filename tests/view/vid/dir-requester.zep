Zep [
	Title: "The folder requester"
	Purpose: {Asks for a folder, starting in the folder named by
	REQUEST_DIR (given as a string), and prints what the requester
	returned.}
]

system/view/platform/mouse-event?: true
print ["chosen:" mold request-dir/title/dir "Pick a folder" get-env "REQUEST_DIR"]
