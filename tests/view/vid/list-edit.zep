Zep [
	Title: "A text list whose items are taken away"
	Purpose: {Remove takes the first item, Clear all of them, Add appends
	one: the list shows what is left as soon as the button is clicked.}
]

system/view/platform/mouse-event?: true
view [
	items: text-list 12x4 data ["apple" "banana" "cherry"]
	return
	button "Remove" [remove items/data]
	button "Clear" [clear items/data]
	button "Add" [append items/data "damson"]
	button "Done" [unview]
]
print ["items:" mold items/data]
