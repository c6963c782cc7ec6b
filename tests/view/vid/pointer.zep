Zep [
	Title: "Pressing and dragging"
	Purpose: {A button whose on-down actor renames the window still gets
	its click; a loose box dragged past its window's edge stops there and
	is dropped where the button is released. What they leave is printed.}
]

system/view/platform/mouse-event?: true
clicks: 0
drops: 0
view [
	title "Pointer"
	size 40x10
	button "Hit" on-down [face/parent/text: "pressed"] on-click [clicks: clicks + 1]
	at 10x2 box: base 4x2 0.0.255 loose on-drop [drops: drops + 1]
	at 30x8 button "Done" [unview]
]
print [
	"clicks:" clicks "box at:" to integer! box/offset/x to integer! box/offset/y
	"drops:" drops "flags:" mold box/flags
]
