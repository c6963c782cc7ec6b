Zep [
	Title: "A drawing: the draw dialect in a face"
	Purpose: {A base face whose draw block holds a box, a line, a circle,
	a triangle and a text; Esc or the button closes the window.}
]

view [
	title "Drawing"
	base 32x10 draw [
		pen 255.200.0 fill-pen 0.0.95 box 0x0 31x9
		pen 255.80.80 line 2x2 9x7 line 2x7 9x2
		pen 255.255.255 fill-pen 0.135.0 circle 22x4 3
		pen off fill-pen 215.95.215 triangle 10x8 13x5 16x8
		pen 255.255.0 text 24x8 "draw"
	]
	return
	button "Close" [unview]
]
print "closed"
