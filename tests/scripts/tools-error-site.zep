Zep [Title: "An error that debug, profile or trace raise names the user's call"]

; A script that cannot be opened fails inside the library; the error's
; where and near are the call the user wrote, not the tools' own code.
foreach tool [debug profile trace] [
	e: try reduce [tool %no-such-script.zep]
	expect 'cannot-open [e/id]
	expect tool [e/where]
	expect reduce [tool %no-such-script.zep] [e/near]
]

; The tools' options are back afterwards.
expect false [system/tools/options/debug/active?]
expect 'count [system/tools/options/profile/sort-by]
