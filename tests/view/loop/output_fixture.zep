Zep [
	Title: "Clicks after output, and a draw block that fails, for the terminal test"
	Purpose: {Print writes four lines above the window, which comes back
	lower down; a click on Count then counts. Break gives the drawing a
	malformed draw block: the error is printed and the view returns.}
]

system/view/platform/mouse-event?: true
count: 0
view [
	drawing: base 6x2 draw [box 0x0 5x1]
	return
	button "Print" [print "one^/two^/three^/four"]
	button "Count" [count: count + 1 shown/text: rejoin ["count " count]]
	button "Break" [drawing/draw: [box "x"]]
	return
	shown: text 20 "count 0"
]
print ["view returned, count" count]
