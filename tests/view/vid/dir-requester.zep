Zep [
	Title: "The folder requester"
	Purpose: {Asks for a folder, starting in the folder named by
	REQUEST_DIR, and prints what the requester returned.}
]

system/view/platform/mouse-event?: true
if dir: get-env "REQUEST_DIR" [change-dir to-zep-file dir]
print ["chosen:" mold request-dir/title "Pick a folder"]
