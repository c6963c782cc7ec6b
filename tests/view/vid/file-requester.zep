Zep [
	Title: "The file requester"
	Purpose: {Asks for a file, starting in the folder named by REQUEST_DIR,
	and prints what the requester returned.}
]

system/view/platform/mouse-event?: true
if dir: get-env "REQUEST_DIR" [change-dir to-zep-file dir]
print ["chosen:" mold request-file]
