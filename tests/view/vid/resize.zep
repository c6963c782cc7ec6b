Zep [
	Title: "A window below some output while the terminal changes size"
	Purpose: {The window shows the terminal's size after each change and
	counts the clicks on Hit; Done closes it and the count is printed.}
]

system/view/platform/mouse-event?: true
repeat i 10 [print ["line" i]]
clicks: 0
view [
	title "Resize"
	on-resize [shown/text: form event/offset]
	button "Hit" [clicks: clicks + 1 hits/text: rejoin ["hits " clicks]]
	hits: text "hits 0"
	shown: text "unchanged"
	button "Done" [unview]
]
print ["clicks:" clicks]
