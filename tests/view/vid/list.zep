Zep [
	Title: "A text list with a selection"
	Purpose: {Arrow keys move the selection; a click on Done closes the
	window and the chosen item is printed.}
]

system/view/platform/mouse-event?: true
fruit: ["apple" "banana" "cherry" "damson"]
view [
	title "List"
	text "Pick a fruit:"
	return
	choice: text-list 16x4 data fruit focus
	return
	button "Done" [unview]
]
print ["selected:" choice/selected "item:" pick fruit choice/selected]
